// A writer's new file is its own until it is renamed, whoever else writes or copies into the
// folder meanwhile: a writer in another pid namespace (a container) holds its file as one here.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/whole_file.h"
#include "support/machine_prefix.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;

namespace {

std::vector<std::string> NewFiles(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".") && name.ends_with(".new"))
            found.push_back(name);
    }
    return found;
}

// The lowest process id from 2 on that no process here has: a writer in another namespace that
// gets it looks, by its id alone, like one that no longer runs.
pid_t AnIdNotInUseHere() {
    for (pid_t pid = 2;; ++pid) {
        if (::kill(pid, 0) != 0 && errno == ESRCH)
            return pid;
    }
}

// Runs `write` in a new pid namespace as its process `id` (its init makes and reaps processes
// until that id comes), in a process group of its own; gives the group's id.
template <class Write>
pid_t RunInAnotherPidNamespace(pid_t id, Write write) {
    const pid_t group = ::fork();
    if (group != 0)
        return group;
    ::setpgid(0, 0);
    if (::unshare(CLONE_NEWPID) != 0)
        ::_exit(90);
    const pid_t init = ::fork();
    if (init == 0) {
        for (;;) {
            const pid_t next = ::fork();
            if (next == 0) {
                if (::getpid() == id)
                    ::_exit(write());
                ::_exit(0);
            }
            int status = 0;
            ::waitpid(next, &status, 0);
            if (next >= id)
                ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 91);
        }
    }
    int status = 0;
    ::waitpid(init, &status, 0);
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 92);
}

TEST(LiveWriters, ANewFileOfAWriterInAnotherPidNamespaceOutlivesOtherWritesAndCopies) {
    testing_support::TempDir dir;
    const fs::path file = dir.path() / "system.conf";
    WriteFile(file, "old");
    const std::string big(128u << 20, 'x');
    const pid_t id = AnIdNotInUseHere();
    const pid_t group =
        RunInAnotherPidNamespace(id, [&] { return platform::WriteWholeFile(file, big) ? 1 : 0; });
    ASSERT_GT(group, 0);
    // However the test ends, the writer does not stay behind, stopped.
    struct Reaper {
        pid_t group;
        ~Reaper() {
            if (group > 0 && ::kill(-group, SIGKILL) == 0)
                ::waitpid(group, nullptr, 0);
        }
    } reaper{group};

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (NewFiles(dir.path()).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    ::kill(-group, SIGSTOP);  // held mid-write, alive
    const std::vector<std::string> writing = NewFiles(dir.path());
    ASSERT_EQ(writing.size(), 1u);
    EXPECT_NE(writing[0].find("." + std::to_string(id) + "."), std::string::npos) << writing[0];

    // Another program writes the file, and copies into the folder, meanwhile.
    EXPECT_FALSE(platform::WriteWholeFile(file, "another"));
    EXPECT_EQ(ReadFile(file), "another");
    EXPECT_FALSE(platform::CopyWholeFile(file, dir.path() / "copy.conf"));
    EXPECT_EQ(NewFiles(dir.path()), writing);

    ::kill(-group, SIGCONT);
    int status = 0;
    ASSERT_EQ(::waitpid(group, &status, 0), group);
    reaper.group = 0;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the writer's own write failed";
    EXPECT_EQ(fs::file_size(file), big.size());
    EXPECT_TRUE(NewFiles(dir.path()).empty());
}

}  // namespace
