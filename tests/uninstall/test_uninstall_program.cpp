// The uninstaller as a user runs it: the real program, started from the program folder of a
// machine staged with tools/machine, where links lead from the web server's folders to
// folders elsewhere on the host.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/paths.h"
#include "support/machine_prefix.h"
#include "tools/machine/machine_tool.h"

namespace fs = std::filesystem;
using testing_support::ScopedMachine;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

const std::string kRoot = "C:\\Program Files\\Apache Group\\Apache";
const std::string kProgramFolder = "C:\\Program Files\\Orvane";

bool Exists(const fs::path& p) {
    return fs::exists(fs::symlink_status(p));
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
    // `last`, which the list's last line names, is gone: every line before it has been done.
    void RunUninstall(const fs::path& last) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            if (::chdir(programFolder.c_str()) == 0)
                ::execl(UNINSTALL_PROGRAM, UNINSTALL_PROGRAM, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Exists(last) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        int status = 0;
        EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the program waits for Finish";
        ::kill(pid, SIGTERM);
        ::waitpid(pid, &status, 0);
        ASSERT_FALSE(Exists(last)) << "the uninstaller did not get to the list's last line";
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

}  // namespace
