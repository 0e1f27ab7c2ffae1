#pragma once
// The link swapper (link_swapper_main.cpp) run as another user while a test writes: it turns a
// name into a link to a file outside and back into nothing, as fast as it can, until the test
// ends it. Tests that use it define LINK_SWAPPER_PROGRAM.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace testing_support {

// Gives the folder `folder` to the user and group `id`, and lets everyone pass through it and every
// folder above it up to `top` (inclusive), so that user may write there; false when it cannot.
inline bool GiveFolderTo(const std::filesystem::path& folder, const std::filesystem::path& top,
                         uid_t id) {
    std::error_code ec;
    for (std::filesystem::path at = folder; !ec; at = at.parent_path()) {
        std::filesystem::permissions(at, std::filesystem::perms(0755), ec);
        if (at == top || !at.has_relative_path())
            break;
    }
    return !ec && ::chown(folder.c_str(), id, id) == 0;
}

class LinkSwapper {
public:
    // What the name is between two links.
    enum class Between { Nothing, AFile };

    // Swaps `name` and a link to `target` as user and group `id`, for at most `seconds`.
    LinkSwapper(const std::filesystem::path& name, const std::filesystem::path& target, uid_t id,
                Between between = Between::Nothing, int seconds = 60)
        : name_(name) {
        const std::string uid = "--reuid=" + std::to_string(id);
        const std::string gid = "--regid=" + std::to_string(id);
        const std::string limit = std::to_string(seconds);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execlp("setpriv", "setpriv", uid.c_str(), gid.c_str(), "--clear-groups",
                     LINK_SWAPPER_PROGRAM, name.c_str(), target.c_str(), limit.c_str(),
                     between == Between::AFile ? "file" : nullptr, nullptr);
            ::_exit(127);
        }
    }
    ~LinkSwapper() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    LinkSwapper(const LinkSwapper&) = delete;
    LinkSwapper& operator=(const LinkSwapper&) = delete;

    // True once the name has been seen a link, within ten seconds: the swapper runs, and may write
    // the folder.
    bool SeenAtWork() const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::error_code ec;
        while (pid_ > 0 &&
               !std::filesystem::is_symlink(std::filesystem::symlink_status(name_, ec))) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return pid_ > 0;
    }

private:
    std::filesystem::path name_;
    pid_t pid_ = -1;
};

}  // namespace testing_support
