// The uninstaller on a machine where the installer has left its files: what it deletes, what it
// shows while it does, and what it never touches.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QEvent>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "support/form_harness.h"
#include "support/machine_prefix.h"
#include "uninstall/Form1.h"
#include "uninstall/removal.h"

using testing_support::CutOffControls;
using testing_support::FormHarness;
using testing_support::ScopedMachine;
namespace fs = std::filesystem;

namespace {

const std::string kRoot = "C:\\Program Files\\Apache Group\\Apache";
const std::string kWebCgi = kRoot + "\\cgi-bin";
const std::string kProgramFolder = "C:\\Program Files\\Orvane";

// A machine with Apache's folders, the program folder as the current folder and `webcgi` set.
class UninstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousFolder_ = fs::current_path();
        for (const char* folder : {"\\cgi-bin", "\\htdocs\\doc", "\\htdocs\\images"})
            fs::create_directories(platform::HostPath(kRoot + folder));
        fs::create_directories(platform::HostPath(kProgramFolder));
        fs::current_path(platform::HostPath(kProgramFolder));
        ASSERT_FALSE(platform::SaveSetting("TAVIK", "Uninstall", "webcgi", kWebCgi));
    }
    void TearDown() override { fs::current_path(previousFolder_); }

    static void Touch(const std::string& windowsPath) {
        const fs::path host = platform::HostPath(windowsPath);
        fs::create_directories(host.parent_path());
        std::ofstream(host) << "installed";
    }
    static bool Exists(const std::string& windowsPath) { return platform::FileExists(windowsPath); }
    // Writes the removal list, each line ended by carriage return and line feed.
    static void WriteList(const std::vector<std::string>& lines) {
        std::ofstream out(platform::HostPath(kProgramFolder) / "uninstall.lst", std::ios::binary);
        for (const std::string& line : lines)
            out << line << "\r\n";
    }

    ScopedMachine machine_;
    FormHarness harness_{"uninstall"};

private:
    fs::path previousFolder_;
};

TEST_F(UninstallTest, WindowAsLoaded) {
    auto* form = SwitchTo<Form1>(nullptr);
    EXPECT_EQ(form->windowTitle(), "Orvane v2.0");
    EXPECT_EQ(form->size(), QSize(440, 281));
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(form->Picture1->geometry(), QRect(16, 16, 100, 200));
    EXPECT_EQ(form->Label1->geometry(), QRect(128, 16, 305, 25));
    EXPECT_EQ(form->Label1->text(), "Uninstalling Orvane v2.0");
    EXPECT_EQ(form->ProgressBar1->geometry(), QRect(128, 56, 297, 25));
    EXPECT_EQ(form->ProgressBar1->minimum(), 0);
    EXPECT_EQ(form->ProgressBar1->maximum(), 742);
    EXPECT_EQ(form->ProgressBar1->value(), 0);
    EXPECT_EQ(form->Label2->geometry(), QRect(128, 192, 297, 41));
    EXPECT_EQ(form->Label2->text(), "");
    EXPECT_EQ(form->Frame1->geometry(), QRect(16, 232, 409, 8));
    EXPECT_EQ(form->btnFinish->geometry(), QRect(336, 248, 77, 21));
    EXPECT_EQ(form->btnFinish->text(), "Finish");
    EXPECT_FALSE(form->btnFinish->isEnabled());
    EXPECT_EQ(form->DefaultButton(), form->btnFinish);
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_EQ(form->Timer1->interval(), 1000);
    EXPECT_EQ(CutOffControls(*form), std::vector<std::string>{});
}

TEST_F(UninstallTest, EnterPressesFinishOnlyOnceItIsEnabled) {
    auto* form = SwitchTo<Form1>(nullptr);
    form->show();
    FormHarness::PressEnterOn(form);
    EXPECT_EQ(harness_.programEnds, 0);
    form->Timer1_Timer();
    FormHarness::PressEnterOn(form->btnFinish);
    EXPECT_EQ(harness_.programEnds, 1);
}

// Notes Label2's text and the bar's value each time the window paints them.
class PaintNotes : public QObject {
public:
    explicit PaintNotes(Form1& form) : form_(form) { form.Label2->installEventFilter(this); }
    std::vector<std::pair<std::string, int>> seen;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            seen.emplace_back(form_.Label2->text().toStdString(), form_.ProgressBar1->value());
        return false;
    }

private:
    Form1& form_;
};

TEST_F(UninstallTest, OneSecondAfterLoadingDeletesTheListedFilesOnly) {
    const std::vector<std::string> listed = {
        "\\cgi-bin\\rmscan",         "\\cgi-bin\\system.conf",    "\\cgi-bin\\config.exe",
        "\\htdocs\\index.html",      "\\htdocs\\doc\\index.html", "\\htdocs\\images\\*.gif",
        "\\HTDOCS\\Doc\\Guide.HTML", "\\htdocs\\absent.html",     "\\htdocs\\images\\logo?.png",
        "\\htdocs\\last.html",
    };
    WriteList(listed);
    for (const char* file :
         {"\\cgi-bin\\rmscan", "\\cgi-bin\\system.conf", "\\cgi-bin\\config.exe",
          "\\htdocs\\index.html", "\\htdocs\\doc\\index.html", "\\htdocs\\images\\a.gif",
          "\\htdocs\\images\\b.gif", "\\htdocs\\doc\\guide.html", "\\htdocs\\images\\logo1.png",
          "\\htdocs\\last.html"}) {
        Touch(kRoot + file);
    }
    const std::vector<std::string> staying = {
        kRoot + "\\cgi-bin\\printenv.pl",   kRoot + "\\htdocs\\apache_pb.gif",
        kRoot + "\\htdocs\\images\\a.jpg",  kRoot + "\\htdocs\\images\\logo10.png",
        kProgramFolder + "\\Uninstall.exe", kProgramFolder + "\\uninstall.lst",
        kProgramFolder + "\\mscomctl.ocx",  "C:\\Windows\\System32\\qmconfig.cfg",
    };
    for (const std::string& file : staying) {
        if (!Exists(file))
            Touch(file);
    }

    auto* form = SwitchTo<Form1>(nullptr);
    PaintNotes notes(*form);
    FormHarness::Wait(700);
    EXPECT_TRUE(Exists(kRoot + "\\htdocs\\index.html")) << "nothing goes in the first second";
    EXPECT_FALSE(form->btnFinish->isEnabled());
    for (int i = 0; i < 100 && !form->btnFinish->isEnabled(); ++i)
        FormHarness::Wait(20);
    ASSERT_TRUE(form->btnFinish->isEnabled());

    for (const char* file :
         {"\\cgi-bin\\rmscan", "\\cgi-bin\\system.conf", "\\cgi-bin\\config.exe",
          "\\htdocs\\index.html", "\\htdocs\\doc\\index.html", "\\htdocs\\images\\a.gif",
          "\\htdocs\\images\\b.gif", "\\htdocs\\doc\\guide.html", "\\htdocs\\images\\logo1.png",
          "\\htdocs\\last.html"}) {
        EXPECT_FALSE(Exists(kRoot + file)) << file;
    }
    for (const std::string& file : staying)
        EXPECT_TRUE(Exists(file)) << file;
    for (const char* folder : {"\\cgi-bin", "\\htdocs\\doc", "\\htdocs\\images"})
        EXPECT_TRUE(platform::FolderExists(kRoot + folder)) << "folders stay: " << folder;
    EXPECT_EQ(platform::GetSetting("TAVIK", "Uninstall", "webcgi"), kWebCgi);

    EXPECT_EQ(form->Label2->text().toStdString(), kRoot + "\\htdocs\\last.html");
    EXPECT_EQ(form->ProgressBar1->value(), 742);
    EXPECT_EQ(harness_.messages.size(), 0u) << "no message is ever shown";

    // Each pass showed its path and the bar's place at once: ten paths, then the tenth again.
    std::vector<std::pair<std::string, int>> passes;
    for (const auto& seen : notes.seen) {
        if (seen.first.empty())
            continue;  // the window as loaded
        if (passes.empty() || passes.back() != seen)
            passes.push_back(seen);
    }
    ASSERT_EQ(passes.size(), 743u);
    for (int pass = 0; pass < 743; ++pass) {
        EXPECT_EQ(passes[pass].second, pass);
        EXPECT_EQ(passes[pass].first, kRoot + listed[std::min(pass, 9)]) << pass;
    }

    form->btnFinish->click();
    EXPECT_EQ(harness_.programEnds, 1);
}

TEST_F(UninstallTest, OnlyTheFirst743LinesAreUsed) {
    std::vector<std::string> lines;
    for (int i = 0; i < 800; ++i) {
        lines.push_back("\\htdocs\\f" + std::to_string(i) + ".txt");
        Touch(kRoot + lines.back());
    }
    WriteList(lines);
    auto* form = SwitchTo<Form1>(nullptr);
    form->Timer1_Timer();
    for (int i : {0, 1, 741, 742})
        EXPECT_FALSE(Exists(kRoot + lines[i])) << i;
    for (int i : {743, 744, 799})
        EXPECT_TRUE(Exists(kRoot + lines[i])) << i;
    EXPECT_EQ(form->Label2->text().toStdString(), kRoot + "\\htdocs\\f742.txt");
}

TEST_F(UninstallTest, FailuresPassSilentlyAndTheRestGoesOn) {
    Touch(kRoot + "\\htdocs\\locked.html");
    ASSERT_FALSE(platform::SetFileAttributes(kRoot + "\\htdocs\\locked.html",
                                             platform::FILE_ATTRIBUTE_READONLY));
    Touch(kRoot + "\\htdocs\\after.html");
    WriteList({"\\htdocs\\locked.html", "\\htdocs\\doc", "\\htdocs\\never-installed.html",
               "\\nowhere\\x.html", "\\htdocs\\after.html"});
    auto* form = SwitchTo<Form1>(nullptr);
    form->Timer1_Timer();
    EXPECT_TRUE(Exists(kRoot + "\\htdocs\\locked.html"));
    EXPECT_TRUE(platform::FolderExists(kRoot + "\\htdocs\\doc"));
    EXPECT_FALSE(Exists(kRoot + "\\htdocs\\after.html"));
    EXPECT_TRUE(form->btnFinish->isEnabled());
    EXPECT_EQ(harness_.messages.size(), 0u);
}

// The list is 8-bit text in the code page; the host names the same files in UTF-8.
TEST_F(UninstallTest, EightBitLinesNameTheFilesOfTheSameNameOnTheHost) {
    const fs::path htdocs = platform::HostPath(kRoot + "\\htdocs");
    for (const char* name : {"\u20AC.txt", "caf\u00E9.html", "caf\u00C3\u00A9.html"})
        std::ofstream(htdocs / name) << "installed";
    WriteList({"\\htdocs\\\x80.txt", "\\htdocs\\caf\xE9.html"});
    auto* form = SwitchTo<Form1>(nullptr);
    form->Timer1_Timer();
    EXPECT_FALSE(fs::exists(htdocs / "\u20AC.txt"));
    EXPECT_FALSE(fs::exists(htdocs / "caf\u00E9.html"));
    EXPECT_TRUE(fs::exists(htdocs / "caf\u00C3\u00A9.html")) << "the bytes read as UTF-8 text";
}

TEST_F(UninstallTest, MissingOrEmptyListShowsTheBaseAloneAndDeletesNothing) {
    Touch(kRoot + "\\htdocs\\index.html");
    for (bool listExists : {false, true}) {
        SCOPED_TRACE(listExists ? "empty list" : "no list");
        if (listExists)
            WriteList({});
        auto* form = SwitchTo<Form1>(nullptr);
        form->Timer1_Timer();
        EXPECT_EQ(form->Label2->text().toStdString(), kRoot);
        EXPECT_EQ(form->ProgressBar1->value(), 742);
        EXPECT_TRUE(form->btnFinish->isEnabled());
        EXPECT_TRUE(Exists(kRoot + "\\htdocs\\index.html"));
        EXPECT_TRUE(platform::FolderExists(kRoot));
        form->btnFinish->click();
    }
    EXPECT_EQ(harness_.messages.size(), 0u);
}

TEST_F(UninstallTest, ClosingWithinTheFirstSecondDeletesNothing) {
    WriteList({"\\htdocs\\index.html"});
    Touch(kRoot + "\\htdocs\\index.html");
    auto* form = SwitchTo<Form1>(nullptr);
    FormHarness::Wait(200);
    form->close();  // the close box
    EXPECT_EQ(harness_.programEnds, 1);
    FormHarness::Wait(1200);
    EXPECT_TRUE(Exists(kRoot + "\\htdocs\\index.html"));
}

// Deleting stays below the web server's root: each case plants a file where a list line would
// land if it were taken as written, and checks whether it went.
TEST_F(UninstallTest, DeletesNothingOutsideTheWebServersRoot) {
    struct Case {
        std::string webcgi;
        std::string line;
        std::string victim;
        bool deleted;
    };
    const std::vector<Case> cases = {
        {kWebCgi, "\\htdocs\\index.html", kRoot + "\\htdocs\\index.html", true},
        {"C:\\PROGRAM FILES\\apache group\\APACHE\\CGI-BIN", "\\htdocs\\index.html",
         kRoot + "\\htdocs\\index.html", true},
        // A final backslash, which Step 2 accepts and the installation works with.
        {kWebCgi + "\\", "\\htdocs\\index.html", kRoot + "\\htdocs\\index.html", true},
        {"C:\\www\\cgi\\", "\\htdocs\\victim.txt", "C:\\htdocs\\victim.txt", false},
        // No base: the lines would name files at the root of the current drive.
        {"", "\\victim.txt", "C:\\victim.txt", false},
        {"cgi-bin", "\\victim.txt", "C:\\victim.txt", false},
        {"\\cgi-bin", "\\victim.txt", "C:\\victim.txt", false},
        // A relative base would put them in the program folder.
        {"docs\\cgi-bin", "\\victim.txt", kProgramFolder + "\\docs\\victim.txt", false},
        // Another cgi folder: cutting 8 characters gives some other folder, here a drive's root.
        {"C:\\www\\cgi", "\\htdocs\\victim.txt", "C:\\htdocs\\victim.txt", false},
        // Apache at a drive's root: the base "C:" is that drive's root, not its current folder
        // (the program folder), and nothing climbs above it.
        {"C:\\cgi-bin", "\\victim.txt", "C:\\victim.txt", true},
        {"c:\\cgi-bin\\", "\\htdocs\\victim.txt", "C:\\htdocs\\victim.txt", true},
        {"C:\\cgi-bin", "\\victim.txt", kProgramFolder + "\\victim.txt", false},
        {"C:\\cgi-bin", "\\..\\victim.txt", "C:\\victim.txt", false},
        // Lines that climb out of the base or run on into a sibling of it.
        {kWebCgi, "\\..\\victim.txt", "C:\\Program Files\\Apache Group\\victim.txt", false},
        {kWebCgi, "\\htdocs\\..\\..\\..\\victim.txt", "C:\\Program Files\\victim.txt", false},
        {kWebCgi, "/htdocs/../../victim.txt", "C:\\Program Files\\Apache Group\\victim.txt", false},
        {kWebCgi, "2\\victim.txt", kRoot + "2\\victim.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("webcgi '" + c.webcgi + "', line '" + c.line + "'");
        ASSERT_FALSE(platform::SaveSetting("TAVIK", "Uninstall", "webcgi", c.webcgi));
        WriteList({c.line});
        Touch(c.victim);
        auto* form = SwitchTo<Form1>(nullptr);
        form->Timer1_Timer();
        EXPECT_EQ(Exists(c.victim), !c.deleted);
        EXPECT_EQ(form->Label2->text().toStdString(), RemovalBase(c.webcgi) + c.line)
            << "the path is shown as the list gives it";
        EXPECT_TRUE(form->btnFinish->isEnabled());
        form->btnFinish->click();
    }
}

// A line longer than any Windows path (32,767 characters) is passed over: its pass shows the base
// alone and deletes nothing, as an empty line would, and the lines after it are still done. The
// time stays in proportion to the list also when such a line is the last and every remaining pass
// takes it again.
TEST_F(UninstallTest, OverlongLinesArePassedOverInTimeInProportionToTheList) {
    const std::string longName(32767 - std::string("\\htdocs\\").size(), 'n');
    std::string manyFolders;
    while (manyFolders.size() < longName.size())
        manyFolders += "\\a";
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::vector<std::string> deleted;
        std::string shownLast;
    };
    const std::vector<Case> cases = {
        {"1 MB last",
         {"\\htdocs\\a.html", "\\htdocs\\" + std::string(1 << 20, 'x')},
         {"\\htdocs\\a.html"},
         kRoot},
        {"10 MB of wildcards between",
         {"\\htdocs\\a.html", "\\htdocs\\" + std::string(10 << 20, '*'), "\\htdocs\\b.html"},
         {"\\htdocs\\a.html", "\\htdocs\\b.html"},
         kRoot + "\\htdocs\\b.html"},
        {"one character too many", {"\\htdocs\\n" + longName}, {}, kRoot},
        // The longest line there can be is still a path, here one that names no file.
        {"the longest path last",
         {"\\htdocs\\a.html", "\\htdocs\\" + longName},
         {"\\htdocs\\a.html"},
         kRoot + "\\htdocs\\" + longName},
        {"the longest path of one-letter folders last",
         {"\\htdocs\\a.html", "\\htdocs" + manyFolders},
         {"\\htdocs\\a.html"},
         kRoot + "\\htdocs" + manyFolders},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* file : {"\\htdocs\\a.html", "\\htdocs\\b.html", "\\htdocs\\c.html"})
            Touch(kRoot + file);
        WriteList(c.lines);
        auto* form = SwitchTo<Form1>(nullptr);
        const auto start = std::chrono::steady_clock::now();
        form->Timer1_Timer();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took.count(), 10.0);
        for (const std::string& file : c.deleted)
            EXPECT_FALSE(Exists(kRoot + file)) << file;
        EXPECT_TRUE(Exists(kRoot + "\\htdocs\\c.html"));
        const std::string shown = form->Label2->text().toStdString();
        EXPECT_TRUE(shown == c.shownLast) << shown.size() << " characters: " << shown.substr(0, 60);
        EXPECT_EQ(form->ProgressBar1->value(), 742);
        EXPECT_TRUE(form->btnFinish->isEnabled());
        form->btnFinish->click();
    }
    EXPECT_EQ(harness_.messages.size(), 0u);
}

// A list far longer than any (a sparse file of 64 GB, one line without an end) is read only as
// far as 743 lines of the longest paths could reach, so the removal ends in bounded time and
// memory.
TEST_F(UninstallTest, AnEndlessListIsReadOnlySoFar) {
    const fs::path list = platform::HostPath(kProgramFolder) / "uninstall.lst";
    WriteList({});
    fs::resize_file(list, std::uintmax_t{64} << 30);
    Touch(kRoot + "\\htdocs\\index.html");
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    auto* form = SwitchTo<Form1>(nullptr);
    const auto start = std::chrono::steady_clock::now();
    form->Timer1_Timer();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(took.count(), 10.0);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "kilobytes more at the most";
    EXPECT_EQ(form->Label2->text().toStdString(), kRoot);
    EXPECT_TRUE(form->btnFinish->isEnabled());
    EXPECT_TRUE(Exists(kRoot + "\\htdocs\\index.html"));

    RemovalList endless("Uninstall.lst");
    EXPECT_EQ(endless.Next(), std::nullopt) << "a line that reading stops in is not used";
}

TEST_F(UninstallTest, ListLinesReachThePlatformAsTheListsBytes) {
    // The list is 8-bit text in the code page; mapping it to host names is the platform's part.
    const std::vector<std::string> lines = {"\\htdocs\\caf\xE9.html", "\\htdocs\\\x80.txt",
                                            "\\htdocs\\plain.txt"};
    WriteList(lines);
    RemovalList list("Uninstall.lst");
    for (const std::string& line : lines)
        EXPECT_EQ(list.Next(), line);
    EXPECT_EQ(list.Next(), std::nullopt);
}

// Lines are kept up to the longest Windows path; a longer one reads as an empty line. A line end
// is a line feed with or without a carriage return, and the last line may have none.
TEST_F(UninstallTest, ListLinesAreKeptUpToTheLongestPath) {
    const std::string longest(32767, 'p');
    const fs::path file = platform::HostPath(kProgramFolder) / "uninstall.lst";
    std::ofstream(file, std::ios::binary) << longest << "\r\n"
                                          << longest << "q\r\n"
                                          << std::string(3 << 20, 'q') << "\n\r\nbare\nlast";
    RemovalList list("Uninstall.lst");
    // Compared whole, shown by their lengths: a failure must not print megabytes.
    const auto next = [&list] {
        const std::optional<std::string> line = list.Next();
        return line ? std::to_string(line->size()) + " " + line->substr(0, 8) : "end";
    };
    EXPECT_EQ(next(), "32767 pppppppp");
    EXPECT_EQ(next(), "0 ");
    EXPECT_EQ(next(), "0 ");
    EXPECT_EQ(next(), "0 ");
    EXPECT_EQ(next(), "4 bare");
    EXPECT_EQ(next(), "4 last");
    EXPECT_EQ(next(), "end");
}

TEST(RemovalRules, BaseAndWhatMayBeDeleted) {
    EXPECT_EQ(RemovalBase("C:\\Program Files\\Apache Group\\Apache\\cgi-bin"),
              "C:\\Program Files\\Apache Group\\Apache");
    EXPECT_EQ(RemovalBase("C:\\cgi-bin"), "C:");
    EXPECT_EQ(RemovalBase("12345678"), "");
    EXPECT_EQ(RemovalBase("123456789"), "1");
    EXPECT_EQ(RemovalBase(""), "");
    EXPECT_EQ(RemovalBase("C:\\Apache\\cgi-bin\\"), "C:\\Apache");
    EXPECT_EQ(RemovalBase("C:\\Apache\\cgi-bin\\\\"), "C:\\Apache");
    EXPECT_EQ(RemovalBase("12345678\\"), "");
    EXPECT_EQ(RemovalFolder("C:"), "C:\\");
    EXPECT_EQ(RemovalFolder("d:"), "d:\\");
    EXPECT_EQ(RemovalFolder("C:\\Apache"), "C:\\Apache");
    EXPECT_EQ(RemovalFolder("1:"), "1:");
    EXPECT_EQ(RemovalFolder(""), "");

    struct Case {
        const char* webcgi;
        const char* line;
        bool allowed;
    };
    const Case cases[] = {
        {"C:\\Apache\\cgi-bin", "\\htdocs\\x.html", true},
        {"C:\\Apache\\CGI-BIN", "\\htdocs\\images\\*.gif", true},
        {"C:\\Apache/cgi-bin", "/htdocs/x.html", true},
        {"C:\\cgi-bin", "\\htdocs\\x.html", true},  // Apache at a drive's root
        {"\\\\server\\share\\Apache\\cgi-bin", "\\htdocs\\x.html", true},
        {"C:\\Apache\\cgi-bin", "\\htdocs\\.\\x.html", true},
        {"C:\\Apache\\cgi-bin", "\\htdocs\\x..html", true},
        {"C:\\Apache\\cgi-bin\\", "\\htdocs\\x.html", true},
        {"C:\\Apache\\cgi-bin\\\\", "\\htdocs\\x.html", true},
        {"C:\\Apache\\cgi\\", "\\htdocs\\x.html", false},
        {"C:\\cgi-bin\\", "\\htdocs\\x.html", true},
        {"cgi-bin\\", "\\htdocs\\x.html", false},
        {"C:\\Apache\\xcgi-bin", "\\htdocs\\x.html", false},
        {"Apache\\cgi-bin", "\\htdocs\\x.html", false},
        {"C:Apache\\cgi-bin", "\\htdocs\\x.html", false},
        {"C:\\Apache\\cgi-bin", "htdocs\\x.html", false},
        {"C:\\Apache\\cgi-bin", "", false},
        {"C:\\Apache\\cgi-bin", "\\..", false},
        {"C:\\Apache\\cgi-bin", "\\htdocs\\..\\..\\x", false},
        {"C:\\Apache\\cgi-bin", "\\htdocs\\...\\x", false},
        {"C:\\Apache\\cgi-bin", "\\htdocs\\. .\\x", false},
        {"C:\\Apache\\cgi-bin", "\\htdocs\\.. \\x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MayDelete(c.webcgi, c.line), c.allowed) << c.webcgi << " + " << c.line;
}

}  // namespace
