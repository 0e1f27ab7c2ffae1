#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

std::error_code LastError() {
    return {errno, std::generic_category()};
}

// Creates a new file beside `target` that no other writer uses; its name begins with "." so that
// one left behind by a crash is hidden.
int CreateBeside(const fs::path& target, fs::path& created) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 64; ++attempt) {
        created = target.parent_path() /
                  ("." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                   std::to_string(counter++) + ".new");
        const int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

std::error_code WriteAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return LastError();
        }
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

mode_t Restricted(mode_t mode, FileAccess access) {
    switch (access) {
        case FileAccess::AsBefore:
            return mode;
        case FileAccess::OwnerAndGroup:
            return mode & ~static_cast<mode_t>(S_IROTH | S_IWOTH);
        case FileAccess::OwnerOnly:
            return mode & ~static_cast<mode_t>(S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH);
    }
    return mode;
}

// Gives the new file the old one's owner and group (where the process may) and the mode of
// `modeFrom`, else of the old file, then takes away what `access` says.
std::error_code TakeOver(int fd, const struct stat* old, const struct stat* modeFrom,
                         FileAccess access) {
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return LastError();
    mode_t mode = now.st_mode & 07777;
    if (old != nullptr) {
        if (old->st_uid != now.st_uid || old->st_gid != now.st_gid) {
            // Not allowed for an ordinary user on another's file; the file then becomes theirs.
            [[maybe_unused]] const int ignored = ::fchown(fd, old->st_uid, old->st_gid);
        }
        mode = old->st_mode & 07777;
    }
    if (modeFrom != nullptr)
        mode = modeFrom->st_mode & 07777;
    if (::fchmod(fd, Restricted(mode, access)) != 0)
        return LastError();
    return {};
}

// Replaces `file` (through a link, with the file it names) by a new file beside it that `fill`
// writes. The new file takes the owner and group of the old one, and the mode of `modeFrom` (the
// old file when it is null) less what `access` takes away.
std::error_code Replace(const fs::path& file, const std::function<std::error_code(int)>& fill,
                        const struct stat* modeFrom, FileAccess access, bool flush) {
    std::error_code ec;
    fs::path target = file;
    if (fs::is_symlink(fs::symlink_status(file, ec))) {
        const fs::path real = fs::canonical(file, ec);
        if (!ec)
            target = real;
    }
    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode))
        return std::make_error_code(std::errc::is_a_directory);

    fs::path created;
    const int fd = CreateBeside(target, created);
    if (fd < 0)
        return LastError();
    ec = fill(fd);
    if (!ec)
        ec = TakeOver(fd, existed ? &old : nullptr, modeFrom, access);
    if (!ec && flush && ::fsync(fd) != 0)
        ec = LastError();
    if (::close(fd) != 0 && !ec)
        ec = LastError();
    if (!ec && ::rename(created.c_str(), target.c_str()) != 0)
        ec = LastError();
    if (ec)
        ::unlink(created.c_str());
    return ec;
}

}  // namespace

std::error_code WriteWholeFile(const fs::path& file, std::string_view content, FileAccess access) {
    return Replace(
        file, [content](int fd) { return WriteAll(fd, content); }, nullptr, access, true);
}

std::error_code CopyWholeFile(const fs::path& source, const fs::path& file) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return LastError();
    struct stat from {};
    std::error_code ec = ::fstat(in, &from) == 0 ? std::error_code() : LastError();
    if (!ec) {
        // Not flushed: the source is still there to copy again should the machine stop.
        ec = Replace(
            file,
            [in](int out) {
                std::vector<char> buffer(1 << 16);
                for (;;) {
                    const ssize_t n = ::read(in, buffer.data(), buffer.size());
                    if (n < 0 && errno == EINTR)
                        continue;
                    if (n < 0)
                        return LastError();
                    if (n == 0)
                        return std::error_code();
                    if (std::error_code failed =
                            WriteAll(out, std::string_view(buffer.data(), static_cast<size_t>(n))))
                        return failed;
                }
            },
            &from, FileAccess::AsBefore, false);
    }
    ::close(in);
    return ec;
}

}  // namespace platform
