#pragma once
// A stream-host process with countwatch that a test drives a command at a time: each command is
// written to its input, and the test waits for the line of the server's log that tells the
// callback has returned, so it can time every callback of a real server process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "plugin_db.h"

namespace plugintest {

class HostProcess {
public:
    using Clock = std::chrono::steady_clock;

    explicit HostProcess(const PluginDb& db) {
        int input[2];
        int log[2];
        if (pipe2(input, O_CLOEXEC) != 0 || pipe2(log, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipes";
            return;
        }
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_adddup2(&files, input[0], 0);
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&files, log[1], 2);
        const std::string workdir = db.dir().path().string();
        const char* const arguments[] = {STREAM_HOST, "--workdir",       workdir.c_str(),
                                         "--plugin",  COUNTWATCH_PLUGIN, nullptr};
        if (posix_spawn(&pid_, STREAM_HOST, &files, nullptr, const_cast<char* const*>(arguments),
                        environ) != 0) {
            ADD_FAILURE() << "cannot start " << STREAM_HOST;
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&files);
        close(input[0]);
        close(log[1]);
        input_ = input[1];
        log_ = log[0];
    }
    ~HostProcess() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (input_ >= 0)
            close(input_);
        close(log_);
    }
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    // Sends `command` and waits, at most `most` seconds, for a log line that begins with `line`.
    // The seconds it took, or a negative number when the line did not come.
    double Until(const std::string& command, const std::string& line, double most) {
        const auto start = Clock::now();
        const std::string text = command + "\n";
        if (write(input_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            return -1;
        for (;;) {
            for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
                const bool found = pending_.compare(0, line.size(), line) == 0;
                pending_.erase(0, end + 1);
                if (found)
                    return std::chrono::duration<double>(Clock::now() - start).count();
            }
            const double left = most - std::chrono::duration<double>(Clock::now() - start).count();
            pollfd waiting{log_, POLLIN, 0};
            if (left <= 0 || poll(&waiting, 1, static_cast<int>(left * 1000) + 1) <= 0)
                return -1;
            char buffer[4096];
            const ssize_t got = read(log_, buffer, sizeof buffer);
            if (got <= 0)
                return -1;
            pending_.append(buffer, static_cast<std::size_t>(got));
        }
    }

    // Ends the script, as a server is stopped, and waits for the process: its exit status, or -1.
    // The log's lines not yet waited for are then in rest().
    int Finish() {
        close(input_);
        input_ = -1;
        char buffer[4096];
        for (ssize_t got; (got = read(log_, buffer, sizeof buffer)) > 0;)
            pending_.append(buffer, static_cast<std::size_t>(got));
        int status = 0;
        waitpid(pid_, &status, 0);
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    const std::string& rest() const { return pending_; }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int log_ = -1;
    std::string pending_;
    bool ended_ = false;
};

}  // namespace plugintest
