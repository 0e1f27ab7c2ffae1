#include "platform/process.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/machine.h"
#include "platform/paths.h"

extern char** environ;

namespace platform {
namespace {

namespace fs = std::filesystem;

// The started program learns its own command line through these, tied to its process id so
// that a program started any other way never takes an inherited line for its own.
constexpr const char* kLineVariable = "ORVANE_COMMAND_LINE";
constexpr const char* kPidVariable = "ORVANE_COMMAND_LINE_PID";
constexpr std::size_t kPidDigits = 20;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Where the program name ends in the command line, and where its arguments begin.
std::size_t ProgramEnd(const std::string& line, std::size_t start) {
    std::size_t i = start;
    if (i < line.size() && line[i] == '"') {
        const std::size_t close = line.find('"', i + 1);
        return close == std::string::npos ? line.size() : close + 1;
    }
    while (i < line.size() && !IsBlank(line[i]))
        ++i;
    return i;
}

std::vector<std::string> Candidates(const std::string& name) {
    std::vector<std::string> names{name};
    const std::string lower = Lower(name);
    if (lower.size() > 4 && lower.ends_with(".exe")) {
        names.push_back(name.substr(0, name.size() - 4));
    } else {
        names.push_back(name + ".exe");
    }
    return names;
}

bool IsFile(const fs::path& p) {
    std::error_code ec;
    return !p.empty() && fs::is_regular_file(p, ec);
}

// Writes `value` in decimal into `out` (async-signal-safe: used between fork and exec).
void FormatPid(char* out, std::size_t width, long value) {
    char digits[kPidDigits];
    std::size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && n < sizeof digits);
    std::size_t i = 0;
    while (n > 0 && i < width)
        out[i++] = digits[--n];
    out[i] = '\0';
}

struct Message {
    char tag;  // 'P': the started process's id; 'E': the errno of a failed start
    long value;
};

void Send(int fd, char tag, long value) {
    const Message m{tag, value};
    [[maybe_unused]] const ssize_t n = ::write(fd, &m, sizeof m);
}

// The new program's arguments: its host file, then the words of the command line after its name.
std::vector<std::string> ProgramArguments(const fs::path& program,
                                          const std::vector<std::string>& words) {
    std::vector<std::string> args{program.string()};
    args.insert(args.end(), words.begin() + 1, words.end());
    return args;
}

// The new program's environment: ours without the pair that carries a command line and without
// the machine, then the machine as an absolute folder (the program may change its current
// folder), its command line after the program's name, and last the pair for its process id,
// whose digits are written once the id is known.
std::vector<std::string> ProgramEnvironment(const std::string& commandLine) {
    const std::string lineName = std::string(kLineVariable) + "=";
    const std::string pidName = std::string(kPidVariable) + "=";
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        if (entry.starts_with(lineName) || entry.starts_with(pidName) ||
            entry.starts_with("ORVANE_PREFIX=")) {
            continue;
        }
        entries.emplace_back(entry);
    }
    if (const char* prefix = std::getenv("ORVANE_PREFIX"); prefix != nullptr && *prefix != '\0')
        entries.push_back("ORVANE_PREFIX=" + PrefixDir().string());

    std::size_t i = 0;
    while (i < commandLine.size() && IsBlank(commandLine[i]))
        ++i;
    std::size_t tail = ProgramEnd(commandLine, i);
    if (tail < commandLine.size())
        ++tail;  // the blank after the name
    entries.push_back(lineName + commandLine.substr(tail));
    entries.push_back(pidName + std::string(kPidDigits, '0'));
    return entries;
}

// The texts as exec takes them: pointers into the strings, ended by a null pointer.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The error of a start that failed in the new process, from its errno.
Error StartFailure(long failure, const std::string& source) {
    if (failure == ENOENT || failure == EACCES)
        return MakeError(failure == ENOENT ? kFileNotFound : kPermissionDenied, source);
    // Any other refusal (a file that is not a program, say) carries the host's reason.
    return Error{kInvalidArgument, source, std::strerror(static_cast<int>(failure))};
}

// In the child of a fork: starts the program in a process of its own and ends at once, so the
// program belongs to no one that would have to wait for it, and we need not wait for it either.
// Tells `fd` the program's process id, or the errno of a start that failed. Only
// async-signal-safe calls are allowed here.
[[noreturn]] void StartDetached(int fd, char** argv, char** envp, char* pidDigits) {
    const pid_t grandchild = ::fork();
    if (grandchild == 0) {
        ::setsid();
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // As on Windows, the program gets the standard handles and nothing else of ours
        // (no database connection, no open file): everything else closes at the exec.
        if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
            for (int other = 3; other < 4096; ++other)
                ::fcntl(other, F_SETFD, FD_CLOEXEC);
        }
        FormatPid(pidDigits, kPidDigits, static_cast<long>(::getpid()));
        ::execve(argv[0], argv, envp);
        Send(fd, 'E', errno);
        ::_exit(127);
    }
    if (grandchild < 0)
        Send(fd, 'E', errno);
    else
        Send(fd, 'P', grandchild);
    ::_exit(0);
}

// What StartDetached told: sets `pid` to the program's id and returns 0, or returns the errno
// of the failed start (ECHILD when nothing came). Reads until every writer has closed the pipe:
// at the exec, or at the end of the process.
long ReceiveStart(int fd, long& pid) {
    pid = 0;
    long failure = 0;
    Message m{};
    ssize_t n = 0;
    while ((n = ::read(fd, &m, sizeof m)) == sizeof m || (n < 0 && errno == EINTR)) {
        if (n < 0)
            continue;
        if (m.tag == 'P')
            pid = m.value;
        if (m.tag == 'E')
            failure = m.value;
    }
    if (failure == 0 && pid == 0)
        failure = ECHILD;
    return failure;
}

// Starts the program with these arguments and environment without waiting for it, and sets
// `pid` to its id. Everything the new process needs is made before the fork: between fork and
// exec only async-signal-safe calls are allowed. The last environment entry is the process id's.
Error Launch(std::vector<std::string>& args, std::vector<std::string>& environment,
             const std::string& source, long& pid) {
    std::vector<char*> argv = Pointers(args);
    std::vector<char*> envp = Pointers(environment);
    char* pidDigits = environment.back().data() + std::strlen(kPidVariable) + 1;

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return MakeError(kPermissionDenied, source);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return MakeError(kPermissionDenied, source);
    }
    if (child == 0) {
        ::close(fds[0]);
        StartDetached(fds[1], argv.data(), envp.data(), pidDigits);
    }
    ::close(fds[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const long failure = ReceiveStart(fds[0], pid);
    ::close(fds[0]);
    if (failure != 0)
        return StartFailure(failure, source);
    return {};
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    if (i == line.size())
        return words;

    const std::size_t end = ProgramEnd(line, i);
    std::string program = line.substr(i, end - i);
    if (!program.empty() && program.front() == '"') {
        program =
            program.substr(1, program.size() >= 2 && program.back() == '"' ? program.size() - 2
                                                                           : std::string::npos);
    }
    words.push_back(program);

    i = end;
    while (true) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        if (i >= line.size())
            break;
        std::string word;
        bool quoted = false;
        while (i < line.size() && (quoted || !IsBlank(line[i]))) {
            if (line[i] == '\\') {
                std::size_t n = 0;
                while (i < line.size() && line[i] == '\\') {
                    ++n;
                    ++i;
                }
                if (i < line.size() && line[i] == '"') {
                    word.append(n / 2, '\\');
                    if (n % 2 == 1) {
                        word += '"';
                        ++i;
                    }
                } else {
                    word.append(n, '\\');
                }
            } else if (line[i] == '"') {
                if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    word += '"';  // "" inside quotes is one quote
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                word += line[i++];
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

std::optional<fs::path> FindProgram(const std::string& program) {
    if (program.empty())
        return std::nullopt;
    const bool hasFolder = program.find_first_of("\\/") != std::string::npos ||
                           (program.size() >= 2 && program[1] == ':');
    if (hasFolder) {
        for (const std::string& name : Candidates(program)) {
            const fs::path p = HostPath(name);
            if (IsFile(p))
                return p;
        }
        return std::nullopt;
    }
    std::vector<fs::path> folders{HostPath("."), HostPath(SystemDirectory())};
    if (const char* path = std::getenv("PATH")) {
        std::string all = path;
        std::size_t pos = 0;
        while (pos <= all.size()) {
            std::size_t colon = all.find(':', pos);
            if (colon == std::string::npos)
                colon = all.size();
            if (colon > pos)
                folders.emplace_back(all.substr(pos, colon - pos));
            pos = colon + 1;
        }
    }
    for (const fs::path& folder : folders) {
        if (folder.empty())
            continue;
        for (const std::string& name : Candidates(program)) {
            const fs::path p = HostChild(folder, name);
            if (IsFile(p))
                return p;
        }
    }
    return std::nullopt;
}

Error StartCommand(const std::string& commandLine, WindowStyle /*style*/, long* processId) {
    const std::string source = program_invocation_short_name;
    const std::vector<std::string> words = SplitCommandLine(commandLine);
    if (words.empty() || words.front().empty())
        return MakeError(kInvalidArgument, source);
    const auto program = FindProgram(words.front());
    if (!program)
        return MakeError(kFileNotFound, source);

    std::vector<std::string> args = ProgramArguments(*program, words);
    std::vector<std::string> environment = ProgramEnvironment(commandLine);
    long pid = 0;
    if (Error err = Launch(args, environment, source, pid))
        return err;
    if (processId != nullptr)
        *processId = pid;
    return {};
}

std::string CommandArguments(int argc, char** argv) {
    const char* line = std::getenv(kLineVariable);
    const char* pid = std::getenv(kPidVariable);
    if (line != nullptr && pid != nullptr && std::strtol(pid, nullptr, 10) == ::getpid()) {
        return line;
    }
    std::string joined;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            joined += ' ';
        joined += argv[i];
    }
    return joined;
}

}  // namespace platform
