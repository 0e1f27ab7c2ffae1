// The uninstaller as a user runs it: the real program, started from the program folder of a
// machine staged with tools/machine, where links lead from the web server's folders to
// folders elsewhere on the host.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths.h"
#include "support/machine_prefix.h"
#include "tools/machine/machine_tool.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::ScopedMachine;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

const std::string kRoot = "C:\\Program Files\\Apache Group\\Apache";
const std::string kProgramFolder = "C:\\Program Files\\Orvane";

bool Exists(const fs::path& p) {
    return fs::exists(fs::symlink_status(p));
}

// The state letter and the processor time used of a process, or nothing once it is gone.
struct ProcessState {
    std::string state;
    std::string ticks;
};

std::optional<ProcessState> StateOf(pid_t pid) {
    // Fields after the command's name: state first, user and system time 12th and 13th.
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 1));
    std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
    if (f.size() < 13)
        return std::nullopt;
    return ProcessState{f[0], f[11] + " " + f[12]};
}

// A condition that must hold at every look for some time on end.
class HeldFor {
public:
    explicit HeldFor(std::chrono::milliseconds span) : span_(span) {}

    // True once `holds` has been true at every look for the span.
    bool Look(bool holds, std::chrono::steady_clock::time_point now) {
        if (holds && !held_)
            since_ = now;
        held_ = holds;
        return holds && now - since_ >= span_;
    }

private:
    std::chrono::milliseconds span_;
    bool held_ = false;
    std::chrono::steady_clock::time_point since_;
};

// How a started window program came to rest.
struct QuietOutcome {
    bool quiet = false;          // asleep in its event loop, the removal done
    bool waitingInOpen = false;  // asleep inside an open, for two seconds on end
};

// Watches the program until it has slept outside an open, using no processor time, for longer
// than the second its window waits before the removal (so the removal has run), or until it has
// slept inside an open for two seconds (an open that waits for a writer), or the deadline.
QuietOutcome WaitUntilQuiet(pid_t pid, std::chrono::steady_clock::time_point deadline) {
    QuietOutcome outcome;
    HeldFor inOpenFor(std::chrono::seconds(2));
    HeldFor quietFor(std::chrono::milliseconds(2500));
    std::string lastTicks;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::optional<ProcessState> process = StateOf(pid);
        if (!process)
            return outcome;
        // The system call the main thread sleeps in, by number.
        std::istringstream call(ReadFile("/proc/" + std::to_string(pid) + "/syscall"));
        std::string number;
        call >> number;
        const auto now = std::chrono::steady_clock::now();
        const bool asleep = process->state == "S";
        const bool inOpen = asleep && number == std::to_string(SYS_openat);
        if (inOpenFor.Look(inOpen, now)) {
            outcome.waitingInOpen = true;
            return outcome;
        }
        if (quietFor.Look(asleep && !inOpen && process->ticks == lastTicks, now)) {
            outcome.quiet = true;
            return outcome;
        }
        lastTicks = process->ticks;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return outcome;
}

class UninstallProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(machine_tool::Create(machine.path()));
        ASSERT_FALSE(machine_tool::StageApache());
        root = platform::HostPath(kRoot);
        programFolder = platform::HostPath(kProgramFolder);
        fs::create_directories(programFolder);
    }

    static void SetWebCgi(const std::string& webcgi) {
        ASSERT_FALSE(machine_tool::SetString(
            platform::HKEY_CURRENT_USER, "Software\\VB and VBA Program Settings\\TAVIK\\Uninstall",
            "webcgi", webcgi));
    }

    void WriteList(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r\n";
        WriteFile(programFolder / "uninstall.lst", text);
    }

    // Starts the uninstaller in the program folder and ends it (as the close box would) once
    // `last`, a file the list names, is gone and the program has then gone idle, its passes done
    // and Finish waiting. Gives how long the whole run took, the second the window waits first
    // included.
    std::chrono::duration<double> RunUninstall(const fs::path& last) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = ::fork();
        EXPECT_GE(pid, 0);
        if (pid < 0)
            return {};
        if (pid == 0) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            if (::chdir(programFolder.c_str()) == 0)
                ::execl(UNINSTALL_PROGRAM, UNINSTALL_PROGRAM, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const auto deadline = start + std::chrono::seconds(30);
        while (Exists(last) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(Exists(last)) << "the uninstaller did not get to the line that names it";
        const auto idle = IdleSince(pid, deadline);
        EXPECT_TRUE(idle) << "the passes did not end within 30 seconds";
        int status = 0;
        EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the program waits for Finish";
        ::kill(pid, SIGTERM);
        ::waitpid(pid, &status, 0);
        return (idle ? *idle : std::chrono::steady_clock::now()) - start;
    }

    // Once the removal has started: when the program went to sleep in its event loop, the passes
    // done (it sleeps and has used no processor time for 300 ms; the passes never sleep that
    // long), or nothing at the deadline.
    static std::optional<std::chrono::steady_clock::time_point> IdleSince(
        pid_t pid, std::chrono::steady_clock::time_point deadline) {
        std::optional<std::chrono::steady_clock::time_point> since;
        std::string lastTicks;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::optional<ProcessState> process = StateOf(pid);
            if (!process)
                return std::nullopt;  // gone
            const std::string& ticks = process->ticks;
            const auto now = std::chrono::steady_clock::now();
            if (process->state != "S" || ticks != lastTicks) {
                since.reset();
            } else if (!since) {
                since = now;
            } else if (now - *since >= std::chrono::milliseconds(300)) {
                return since;
            }
            lastTicks = ticks;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }

    ScopedMachine machine;  // ORVANE_PREFIX names it, also for the program
    TempDir elsewhere;      // a folder of the host outside the machine
    fs::path root;
    fs::path programFolder;
};

TEST_F(UninstallProgram, DeletesNothingThroughALinkOutOfTheWebServersRootAndFollowsOnesInside) {
    const fs::path htdocs = root / "htdocs";
    const fs::path out = elsewhere.path();
    fs::create_directories(out / "images");
    fs::create_directories(out / "pics");
    for (const fs::path& file : {out / "images" / "README.txt", out / "notes.txt",
                                 out / "pics" / "a.gif", out / "pics" / "b.gif"}) {
        WriteFile(file, "not ours");
    }
    fs::create_directory_symlink(out / "images", htdocs / "images");  // a folder link out
    fs::create_symlink(out / "notes.txt", htdocs / "notes.txt");      // a file link out
    fs::create_directory_symlink(out / "pics", htdocs / "pics");      // with a wildcard line
    fs::create_directories(htdocs / "doc");
    WriteFile(htdocs / "doc" / "a.html", "ours");
    fs::create_directory_symlink("doc", htdocs / "alias");  // a link to a place inside
    WriteFile(htdocs / "last.html", "ours");
    SetWebCgi(kRoot + "\\cgi-bin");
    WriteList({"\\htdocs\\images\\README.txt", "\\htdocs\\notes.txt", "\\htdocs\\pics\\*",
               "\\htdocs\\alias\\a.html", "\\htdocs\\last.html"});

    RunUninstall(htdocs / "last.html");

    for (const fs::path& file : {out / "images" / "README.txt", out / "notes.txt",
                                 out / "pics" / "a.gif", out / "pics" / "b.gif"}) {
        EXPECT_TRUE(Exists(file)) << file;
    }
    EXPECT_FALSE(Exists(htdocs / "notes.txt")) << "a listed link is removed as a link";
    EXPECT_FALSE(Exists(htdocs / "doc" / "a.html")) << "a link inside the root is followed";
    for (const char* link : {"images", "pics", "alias"})
        EXPECT_TRUE(fs::is_symlink(htdocs / link)) << "folders and their links stay: " << link;
}

TEST_F(UninstallProgram, ACgiFolderWithAFinalBackslashGivesTheSameBase) {
    WriteFile(root / "htdocs" / "index.html", "ours");
    WriteFile(root / "htdocs" / "last.html", "ours");
    SetWebCgi(kRoot + "\\cgi-bin\\");
    WriteList({"\\htdocs\\index.html", "\\htdocs\\last.html"});
    RunUninstall(root / "htdocs" / "last.html");
    EXPECT_FALSE(Exists(root / "htdocs" / "index.html"));
}

// With Apache at a drive's root the base is the drive alone ("C:"), which names the drive's root
// here, not the current folder of that drive; the link rule keeps to the drive's root.
TEST_F(UninstallProgram, ABaseAtADrivesRootDeletesThereAndNothingOutsideTheMachine) {
    const fs::path driveRoot = platform::HostPath("C:\\");
    const fs::path out = elsewhere.path();
    WriteFile(out / "victim.txt", "not ours");
    WriteFile(out / "notes.txt", "not ours");
    fs::create_directory_symlink(out, driveRoot / "out");
    fs::create_symlink(out / "notes.txt", driveRoot / "notes.txt");
    WriteFile(driveRoot / "index.html", "ours");
    fs::create_directories(driveRoot / "htdocs");
    WriteFile(driveRoot / "htdocs" / "a.gif", "ours");
    WriteFile(programFolder / "index.html", "the program folder's");
    WriteFile(driveRoot / "last.html", "ours");
    SetWebCgi("C:\\cgi-bin");
    WriteList({"\\index.html", "\\htdocs\\*.gif", "\\out\\victim.txt", "\\out\\*", "\\notes.txt",
               "\\..\\victim.txt", "\\last.html"});

    RunUninstall(driveRoot / "last.html");

    EXPECT_FALSE(Exists(driveRoot / "index.html"));
    EXPECT_FALSE(Exists(driveRoot / "htdocs" / "a.gif"));
    EXPECT_FALSE(Exists(driveRoot / "notes.txt")) << "a listed link is removed as a link";
    EXPECT_TRUE(Exists(out / "victim.txt"));
    EXPECT_TRUE(Exists(out / "notes.txt"));
    EXPECT_TRUE(fs::is_symlink(driveRoot / "out"));
    EXPECT_TRUE(Exists(programFolder / "index.html")) << "not the drive's current folder";
    EXPECT_TRUE(Exists(programFolder / "uninstall.lst"));
}

// A line longer than any Windows path is passed over, in time in proportion to its length, and
// the lines after it are still done. The last line is one too, so that every remaining pass
// takes it again.
TEST_F(UninstallProgram, OverlongLinesArePassedOverQuicklyAndTheRestIsDone) {
    const fs::path htdocs = root / "htdocs";
    for (const char* name : {"before.html", "between.html", "after.html"})
        WriteFile(htdocs / name, "ours");
    SetWebCgi(kRoot + "\\cgi-bin");
    WriteList({"\\htdocs\\before.html", "\\htdocs\\" + std::string(1 << 20, 'a'),
               "\\htdocs\\between.html", "\\htdocs\\" + std::string(10 << 20, 'a'),
               "\\htdocs\\after.html", "\\htdocs\\" + std::string(1 << 20, 'b')});

    const std::chrono::duration<double> took = RunUninstall(htdocs / "after.html");

    EXPECT_LT(took.count(), 10.0) << "seconds for the whole run";
    for (const char* name : {"before.html", "between.html"})
        EXPECT_FALSE(Exists(htdocs / name)) << name;
}

// A removal list that is a named pipe no one writes is a list that cannot be read: the passes run
// to their end at once, deleting nothing, and the window waits for Finish. Had the open waited
// for a writer, the program would sleep in it for good, its window never closed.
TEST_F(UninstallProgram, AListThatIsAPipeIsReadAsNoneAndThePassesEnd) {
    WriteFile(root / "htdocs" / "index.html", "ours");
    SetWebCgi(kRoot + "\\cgi-bin");
    ASSERT_EQ(::mkfifo((programFolder / "uninstall.lst").c_str(), 0600), 0);

    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        if (::chdir(programFolder.c_str()) == 0)
            ::execl(UNINSTALL_PROGRAM, UNINSTALL_PROGRAM, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const QuietOutcome outcome = WaitUntilQuiet(pid, start + std::chrono::seconds(30));
    int status = 0;
    const bool running = ::waitpid(pid, &status, WNOHANG) == 0;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, &status, 0);
    EXPECT_FALSE(outcome.waitingInOpen) << "the program waits in the open of its list";
    EXPECT_TRUE(outcome.quiet) << "the passes did not end within 30 seconds";
    EXPECT_TRUE(running) << "the program waits for Finish";
    EXPECT_TRUE(Exists(root / "htdocs" / "index.html"));
}

}  // namespace
