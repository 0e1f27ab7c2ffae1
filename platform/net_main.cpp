// net: the machine's service command. "net start NAME" and "net stop NAME" run the host command
// that machine.ini's [Services] maps NAME to, with "start" or "stop" after it; every call is
// appended to the machine's net.log so that tests and users can see what was asked.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <iostream>
#include <string>

#include "platform/machine.h"
#include "platform/whole_file.h"

extern char** environ;

namespace {

void Log(const std::string& line) {
    const std::string path = platform::NetLogPath().string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const std::string text = line + "\n";
    // One write per line: appends from programs running at once do not interleave.
    [[maybe_unused]] const ssize_t n = ::write(fd, text.data(), text.size());
    ::close(fd);
}

// Runs `command` (a shell command line from machine.ini, which the machine's owner wrote) with
// the verb as its last word, passed as an argument so that it is never parsed as shell text.
int RunHost(const std::string& command, const std::string& verb) {
    const std::string script = command + " \"$1\"";
    const char* argv[] = {"/bin/sh", "-c", script.c_str(), "net", verb.c_str(), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
        return -1;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    // A file-size limit then fails a write instead of ending the program mid-way.
    platform::IgnoreFileSizeSignal();
    std::string call = "net";
    for (int i = 1; i < argc; ++i)
        call += std::string(" ") + argv[i];
    std::string verb = argc > 1 ? argv[1] : "";
    for (char& c : verb)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string name;
    for (int i = 2; i < argc; ++i)
        name += (name.empty() ? "" : " ") + std::string(argv[i]);

    if ((verb != "start" && verb != "stop") || name.empty()) {
        Log(call + "\tusage");
        std::cerr << "The syntax of this command is:\n\nNET START | STOP service\n";
        return 1;
    }
    const std::string command = platform::ServiceCommand(name);
    if (command.empty()) {
        Log(call + "\tnot mapped");
        std::cout << "No host service is mapped to \"" << name
                  << "\" on this machine; nothing was done.\n";
        return 2;
    }
    Log(call + "\t" + command + " " + verb);
    const int rc = RunHost(command, verb);
    if (rc == 0) {
        std::cout << "The " << name << " service was " << (verb == "start" ? "started" : "stopped")
                  << " successfully.\n";
        return 0;
    }
    std::cout << "The " << name << " service could not be "
              << (verb == "start" ? "started" : "stopped") << ".\n";
    return 2;
}
