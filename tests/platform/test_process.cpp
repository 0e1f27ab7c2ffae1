// Starting command lines without waiting, and our `net` program with its log.
#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/machine.h"
#include "platform/paths.h"
#include "support/current_folder.h"
#include "support/machine_prefix.h"

namespace fs = std::filesystem;
using namespace platform;
using testing_support::CurrentFolderGuard;
using testing_support::ReadFile;
using testing_support::ScopedMachine;
using testing_support::WriteFile;

namespace {

// Waits up to five seconds for `file` to hold `lines` lines; gives what it holds then.
std::string WaitForLines(const fs::path& file, std::size_t lines) {
    // Polls every 10 ms because started programs are not waited for. It returns whatever text is
    // there once five seconds pass, even if it has too few lines, so a failing EXPECT shows what
    // did arrive.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::string text;
    do {
        text = ReadFile(file);
        if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (std::chrono::steady_clock::now() < until);
    return text;
}

void WriteScript(const fs::path& path, const std::string& body) {
    fs::create_directories(path.parent_path());
    WriteFile(path, "#!/bin/sh\n" + body);
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
}

// A command line and the words it must split into. An empty list means the line holds no words.
struct SplitCase {
    const char* line;
    std::vector<std::string> words;
};

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, SplitsAsThePlatformDoes) {
    EXPECT_EQ(SplitCommandLine(GetParam().line), GetParam().words) << GetParam().line;
}

// The rules covered: a backslash is literal unless a quote follows it. 2n backslashes before a
// quote give n backslashes, and the quote opens or closes. 2n+1 give n backslashes and a literal
// quote. Inside quotes, a doubled quote gives one quote. A bare "" is an empty word, and a blank
// line gives no words.
INSTANTIATE_TEST_SUITE_P(
    Cases, Split,
    ::testing::Values(
        SplitCase{"net stop Helix Server", {"net", "stop", "Helix", "Server"}},
        SplitCase{"  msiexec.exe   /i apache\\a.msi ", {"msiexec.exe", "/i", "apache\\a.msi"}},
        SplitCase{"\"C:\\Program Files\\x.exe\" \"a b\" c",
                  {"C:\\Program Files\\x.exe", "a b", "c"}},
        SplitCase{"tavikV2\\install.exe D:\\\\tavikV2", {"tavikV2\\install.exe", "D:\\\\tavikV2"}},
        SplitCase{"p a\\\\\\\"b", {"p", "a\\\"b"}},     // 3 backslashes + quote
        SplitCase{"p \"a\\\\\" b", {"p", "a\\", "b"}},  // 2 backslashes + quote close
        SplitCase{"p \"say \"\"hi\"\"\"", {"p", "say \"hi\""}}, SplitCase{"p \"\"", {"p", ""}},
        SplitCase{"C:\\dir\\prog\\ x", {"C:\\dir\\prog\\", "x"}}, SplitCase{"   ", {}}));

class Start : public ::testing::Test {
protected:
    ScopedMachine machine;
    CurrentFolderGuard guard;
    // These are declared below `machine`, so they are initialized after it, and driveC() and
    // path() are ready when they are built.
    fs::path media = machine.driveC() / "Media";
    fs::path out = machine.path() / "out.txt";

    // The script writes each of its words followed by '|' into out.txt. It then appends
    // ORVANE_COMMAND_LINE in brackets, so a test can compare the words with the line they came
    // from.
    void SetUp() override {
        // An installer that records its words and the command line it was given.
        WriteScript(media / "tavikV2" / "install.exe",
                    "printf '%s|' \"$@\" > " + out.string() +
                        "\nprintf '[%s]\\n' \"$ORVANE_COMMAND_LINE\" >> " + out.string() + "\n");
        // Relative program names in these tests resolve against C:\Media. Here, as with
        // StartCommand, a result that tests false means success.
        ASSERT_FALSE(SetCurrentDirectory("C:\\Media"));
    }
};

TEST_F(Start, RunsTheProgramWithItsWordsAndLineWithoutWaiting) {
    long pid = 0;
    // The double space makes two words, C:\My and Media\tavikV2, which print as
    // "C:\My|Media\tavikV2|". ORVANE_COMMAND_LINE keeps the text after the program name as
    // written, double space included.
    ASSERT_FALSE(StartCommand("tavikV2\\install.exe C:\\My  Media\\tavikV2",
                              WindowStyle::NormalFocus, &pid));
    EXPECT_GT(pid, 0);
    EXPECT_EQ(WaitForLines(out, 1), "C:\\My|Media\\tavikV2|[C:\\My  Media\\tavikV2]\n");
}

// `error` is the expected .number of StartCommand's result. 0 means the program was started.
struct LookupCase {
    const char* name;
    const char* line;
    long error;
};

// Reuses Start's script and current folder, so every relative line looks for its program under
// C:\Media.
class Lookup : public Start, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(Lookup, FindsTheProgramOrSaysItCannot) {
    EXPECT_EQ(StartCommand(GetParam().line).number, GetParam().error);
    if (GetParam().error == 0) {
        // When the lookup fails nothing runs, so out.txt must never appear.
        EXPECT_NE(WaitForLines(out, 1), "");
    } else {
        EXPECT_FALSE(fs::exists(out));
    }
}

// Upper case and a missing ".exe" still find install.exe. A file absent from C:\Media and a
// program this machine lacks both give kFileNotFound, and a blank line gives kInvalidArgument.
INSTANTIATE_TEST_SUITE_P(
    Cases, Lookup,
    ::testing::Values(LookupCase{"relative_any_case", "TAVIKV2\\INSTALL.EXE x", 0},
                      LookupCase{"without_exe", "tavikV2\\install x", 0},
                      LookupCase{"full_path", "C:\\Media\\tavikV2\\install.exe", 0},
                      LookupCase{"missing", "realserver\\rs900-win32.exe", kFileNotFound},
                      LookupCase{"not_on_this_machine", "msiexec.exe /i apache\\a.msi",
                                 kFileNotFound},
                      LookupCase{"empty", "  ", kInvalidArgument}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Start, FindsProgramsInTheCurrentFolderSystem32AndPath) {
    WriteScript(media / "tool.exe", "exit 0\n");
    // Lookup covers the current folder, C:\Windows\System32 and the host PATH, ignoring case and
    // an absent ".exe".
    EXPECT_EQ(FindProgram("TOOL"), HostPath("C:\\Media\\tool.exe"));
    EXPECT_EQ(FindProgram("net"), HostPath("C:\\Windows\\System32\\net.exe"));
    EXPECT_EQ(FindProgram("Net.Exe"), HostPath("C:\\Windows\\System32\\net.exe"));
    // sh.exe is found on the host PATH, and the host file it names has no ".exe" suffix.
    const auto sh = FindProgram("sh.exe");
    ASSERT_TRUE(sh);
    EXPECT_EQ(sh->filename(), "sh");
    EXPECT_FALSE(FindProgram("no-such-program-here"));
}

TEST_F(Start, AFileThatCannotRunIsReported) {
    fs::create_directories(media / "realserver");
    // This file is not made executable the way WriteScript makes its scripts, so it is found but
    // cannot run: the error is kPermissionDenied, not kFileNotFound.
    WriteFile(media / "realserver" / "rs900-win32.exe", "MZ not for this machine");
    EXPECT_EQ(StartCommand("realserver\\rs900-win32.exe").number, kPermissionDenied);
}

TEST_F(Start, AStartedProgramRunsOnTheSameMachineAlsoFromARelativePrefix) {
    WriteScript(media / "where.exe", "printf '%s\\n' \"$ORVANE_PREFIX\" > " + out.string() + "\n");
    // Seen from the parent folder, the prefix given by folder name alone is relative. The started
    // program must still see the machine's absolute path.
    fs::current_path(machine.path().parent_path());
    ::setenv("ORVANE_PREFIX", machine.path().filename().c_str(), 1);
    ASSERT_FALSE(StartCommand("C:\\Media\\where.exe"));
    EXPECT_EQ(WaitForLines(out, 1), machine.path().string() + "\n");
}

TEST_F(Start, AStartedProgramInheritsNoneOfOurOpenFiles) {
    // Without close-on-exec, this descriptor would survive into the child unless StartCommand
    // closes it. Requiring it to be at least 3 keeps it apart from the standard handles.
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT, 0644);  // without close-on-exec
    ASSERT_GE(fd, 3);
    WriteScript(media / "fds.exe",
                "ls /proc/$$/fd > '" + out.string() + ".fds'; echo done > " + out.string() + "\n");
    ASSERT_FALSE(StartCommand("fds.exe"));
    // The script writes "done" only after the listing, so waiting for that line orders the read of
    // the .fds file after it.
    WaitForLines(out, 1);
    ::close(fd);
    const std::string fds = ReadFile(out.string() + ".fds");
    // ls puts each descriptor on its own line. Searching for "\nN\n" keeps 13 from matching 3, and
    // 2 always has 0 and 1 listed before it.
    EXPECT_EQ(fds.find("\n" + std::to_string(fd) + "\n"), std::string::npos) << fds;
    EXPECT_NE(fds.find("\n2\n"), std::string::npos) << fds;  // the standard handles stay
}

TEST(CommandArguments, WithoutAStartAreTheWordsJoined) {
    char prog[] = "install";
    char a[] = "D:\\SETUP\\tavikV2";
    char b[] = "x";
    char* argv[] = {prog, a, b, nullptr};
    // A line inherited from whoever started this test is not ours.
    ::setenv("ORVANE_COMMAND_LINE", "stale", 1);
    ::setenv("ORVANE_COMMAND_LINE_PID", "1", 1);
    // ORVANE_COMMAND_LINE_PID names process 1, not this one, so the stale line is ignored and
    // argv[1] onward are joined by single spaces. With argc 1 there are no words, so the result is
    // an empty string.
    EXPECT_EQ(CommandArguments(3, argv), "D:\\SETUP\\tavikV2 x");
    EXPECT_EQ(CommandArguments(1, argv), "");
}

TEST(Net, RunsTheMappedHostCommandAndLogsEveryCall) {
    ScopedMachine machine;
    const fs::path calls = machine.path() / "calls.txt";
    const fs::path service = machine.path() / "service.sh";
    WriteScript(service, "echo \"$@\" >> '" + calls.string() + "'\n");
    // The verb is appended to the mapped line as one more word: "service.sh rmserver" plus "stop"
    // runs the script with "rmserver stop", which it appends to calls.txt.
    ASSERT_FALSE(MapService("rmserver", service.string() + " rmserver"));
    ASSERT_FALSE(StartCommand("net stop rmserver", WindowStyle::MinimizedFocus));
    EXPECT_EQ(WaitForLines(calls, 1), "rmserver stop\n");
    ASSERT_FALSE(StartCommand("net start rmserver", WindowStyle::MinimizedFocus));
    EXPECT_EQ(WaitForLines(calls, 2), "rmserver stop\nrmserver start\n");
    // "Helix Server" has no mapping, so nothing runs, yet the log still gains a line for it ending
    // in "not mapped". Waiting for three log lines covers all three calls.
    ASSERT_FALSE(StartCommand("net stop Helix Server", WindowStyle::MinimizedFocus));
    const std::string log = WaitForLines(NetLogPath(), 3);
    EXPECT_NE(log.find("net stop rmserver\t"), std::string::npos) << log;
    EXPECT_NE(log.find("net start rmserver\t"), std::string::npos) << log;
    EXPECT_NE(log.find("net stop Helix Server\tnot mapped\n"), std::string::npos) << log;
}

TEST(Net, ServiceNameIsPassedAsAWordNeverAsShellText) {
    ScopedMachine machine;
    const fs::path calls = machine.path() / "calls.txt";
    // The mapped command echoes its words into calls.txt.
    ASSERT_FALSE(MapService("mysql", "echo >> '" + calls.string() + "'"));
    // The verb reaches the mapped command as its argument; other words are no commands.
    ASSERT_FALSE(
        StartCommand("net start \"mysql; touch " + (machine.path() / "owned").string() + "\""));
    // The quoted text before this is one word, the service name "mysql; touch ...", which has no
    // mapping. That is why calls.txt holds only this call's "start".
    ASSERT_FALSE(StartCommand("net start mysql"));
    EXPECT_EQ(WaitForLines(calls, 1), "start\n");
    // Waiting for both log lines means both calls have finished before the check that nothing
    // created "owned".
    WaitForLines(NetLogPath(), 2);
    EXPECT_FALSE(fs::exists(machine.path() / "owned"));
}

}  // namespace
