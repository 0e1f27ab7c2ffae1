// Steps 5 and 6, driven by their buttons, on a machine prefix.
#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "installer/frmComplete.h"
#include "installer/frmStep4.h"
#include "installer/frmStep5.h"
#include "installer/frmStep6.h"
#include "installer/shortcuts.h"
#include "platform/network.h"
#include "steps_fixture.h"
#include "support/link_swapper.h"
#include "support/lnkinfo.h"

using testing_support::LnkInfo;
using testing_support::ReadFile;
using testing_support::StepsFixture;
using testing_support::WriteFile;

namespace {

// Fixture that seeds system.conf with a shipped login and port before Step 5 opens. This lets the
// load test tell values read from the file apart from the page's own defaults.
class Step5 : public StepsFixture {
protected:
    void SetUp() override {
        StepsFixture::SetUp();
        WriteIniValue("System", "realadminlogin", "shipped", SystemConf());
        WriteIniValue("System", "realadminport", "9090", SystemConf());
        // The page reads system.conf when it opens, so both values must be written before this
        // switch. Passing nullptr opens Step 5 with no page before it.
        step5 = SwitchTo<frmStep5>(nullptr);
    }
    frmStep5* step5 = nullptr;
};

TEST_F(Step5, LoadShowsWhatSystemConfHolds) {
    EXPECT_EQ(Text(step5->editLogin), "shipped");
    EXPECT_EQ(Text(step5->editPassword), "");
    EXPECT_EQ(Text(step5->editPort), "9090");
    EXPECT_EQ(step5->editPassword->echoMode(), QLineEdit::Password);
}

// Two blanks count as no login, so the login is trimmed before the empty check. The refusal shows
// exactly one message, keeps the same page object, opens no Step 6 and leaves system.conf byte for
// byte as it was.
TEST_F(Step5, BlankLoginIsRefusedAndNothingWritten) {
    const std::string before = ReadFile(Host(SystemConf()));
    Type(step5->editLogin, "  ");
    Type(step5->editPassword, "pw");
    step5->btnNext->click();
    EXPECT_EQ(harness.MessageTexts(), std::vector<std::string>{"Please enter login name."});
    EXPECT_EQ(harness.Find<frmStep5>(), step5);
    EXPECT_EQ(harness.Find<frmStep6>(), nullptr);
    EXPECT_EQ(ReadFile(Host(SystemConf())), before);
}

// Only the login is trimmed: "  admin  " is stored as "admin", while " p w " and " 7070 " keep
// their outer blanks in the file.
TEST_F(Step5, LoginIsTrimmedPasswordAndPortAreWrittenWithTheirBlanks) {
    Type(step5->editLogin, "  admin  ");
    Type(step5->editPassword, " p w ");
    Type(step5->editPort, " 7070 ");
    step5->btnNext->click();
    EXPECT_TRUE(harness.messages.empty());
    auto* step6 = harness.Find<frmStep6>();
    ASSERT_NE(step6, nullptr);
    for (const char* line :
         {"realadminlogin=admin", "realadminpassword= p w ", "realadminport= 7070 "}) {
        EXPECT_TRUE(ConfHasLine(line)) << line;
    }
    // Back from Step 6 reads the values again.
    step6->btnBack->click();
    // The Step 5 found here is a page loaded again from system.conf, so the trimmed login shows
    // that the file was written.
    auto* again = harness.Find<frmStep5>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Text(again->editLogin), "admin");
}

// Empty password and port are still written as keys with nothing after '=' rather than left out,
// and they read back as empty boxes.
TEST_F(Step5, EmptyPasswordAndPortAreWrittenEmpty) {
    Type(step5->editLogin, "admin");
    Type(step5->editPassword, "");
    Type(step5->editPort, "");
    step5->btnNext->click();
    harness.Find<frmStep6>()->btnBack->click();
    auto* again = harness.Find<frmStep5>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Text(again->editPassword), "");
    EXPECT_EQ(Text(again->editPort), "");
    EXPECT_TRUE(ConfHasLine("realadminport="));
}

// Going back discards Step 5 and shows Step 4 with an empty login box, whatever Step 5 held.
TEST_F(Step5, BackOpensAnEmptyStep4) {
    step5->btnBack->click();
    auto* step4 = harness.Find<frmStep4>();
    ASSERT_NE(step4, nullptr);
    EXPECT_EQ(Text(step4->editLogin), "");
    EXPECT_EQ(harness.Find<frmStep5>(), nullptr);
}

// Fixture that sets the database account to root with an empty password. Step 6 writes that
// account into both qmconfig.cfg copies as "localhost realmedia <user> <password>".
class Step6 : public StepsFixture {
protected:
    void SetUp() override {
        StepsFixture::SetUp();
        Globals().DbUser = "root";
        Globals().DbPassword = "";
        step6 = SwitchTo<frmStep6>(nullptr);
    }

    void Fill(const std::string& web, const std::string& port, const std::string& realServer,
              const std::string& smtp) {
        Type(step6->editWeb, web);
        Type(step6->editWebPort, port);
        Type(step6->editRealServer, realServer);
        Type(step6->editSMTP, smtp);
    }

    // Reads the same Start-menu registry value the installer uses, so Group() points where the
    // installer creates its folder.
    static std::string ProgramsFolder() {
        return ReadRegString(
            platform::HKEY_CURRENT_USER,
            "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Programs",
            "");
    }
    static std::filesystem::path Group() { return Host(ProgramsFolder() + "\\Orvane"); }
    static std::filesystem::path ProgramDir() { return Host("C:\\Program Files\\Orvane"); }
    // SystemCopy and BinCopy are the two qmconfig.cfg files Step 6 writes, one in the system
    // folder and one in the streaming server's Bin folder.
    static std::filesystem::path SystemCopy() { return Host(GetSystemDir() + "\\qmconfig.cfg"); }
    static std::filesystem::path BinCopy() {
        return Host(Globals().StreamServerDir + "\\Bin\\qmconfig.cfg");
    }

    frmStep6* step6 = nullptr;
};

// With nothing entered, the three address boxes offer the machine's local IP and the web port box
// offers 80.
TEST_F(Step6, LoadOffersTheLocalAddressAndPort80) {
    const std::string ip = platform::LocalIP();
    EXPECT_EQ(Text(step6->editWeb), ip);
    EXPECT_EQ(Text(step6->editWebPort), "80");
    EXPECT_EQ(Text(step6->editRealServer), ip);
    EXPECT_EQ(Text(step6->editSMTP), ip);
}

TEST_F(Step6, NextFinishesTheInstallation) {
    Fill("web.example", "8000", "rs.example", "mail.example");
    step6->btnNext->click();
    EXPECT_TRUE(harness.messages.empty()) << harness.messages.at(0).text;
    ASSERT_NE(harness.Find<frmComplete>(), nullptr);
    EXPECT_EQ(harness.Find<frmStep6>(), nullptr);

    EXPECT_EQ(Conf("serveraddress"), "web.example:8000");
    EXPECT_EQ(Conf("realserver"), "rs.example");
    EXPECT_EQ(Conf("smtpserver"), "mail.example");
    EXPECT_EQ(Conf("virtualdir"), "http://rs.example:8080/ramgen");
    EXPECT_EQ(Conf("virtualmms"), "http://rs.example:8080/asxgen");

    // Both copies: exactly 25 characters for root with an empty password, no line end.
    EXPECT_EQ(ReadFile(SystemCopy()), "localhost realmedia root ");
    EXPECT_EQ(ReadFile(BinCopy()), "localhost realmedia root ");

    // Each program copy must equal its staged source, whose content is "content of " followed by
    // its name.
    EXPECT_EQ(ReadFile(Host(Globals().CgiDir + "\\config.exe")), "content of config.exe");
    for (const char* file : {"Uninstall.exe", "uninstall.lst", "mscomctl.ocx"}) {
        EXPECT_EQ(ReadFile(ProgramDir() / file), std::string("content of ") + file);
    }

    EXPECT_EQ(ReadFile(Group() / "Orvane v2.0.url"),
              "[Internetshortcut]\r\nURL=http://web.example:8000\r\n");
    auto editor = LnkInfo(Group() / "Configuration Editor.lnk");
    EXPECT_EQ(editor["Description"], "Configuration Editor");
    EXPECT_EQ(editor["Local path"], "C:\\Apache\\cgi-bin\\config.exe");
    EXPECT_EQ(editor["Working directory"], "C:\\Apache\\cgi-bin");
    auto uninstall = LnkInfo(Group() / "Uninstall.lnk");
    EXPECT_EQ(uninstall["Description"], "Uninstall");
    EXPECT_EQ(uninstall["Local path"], "C:\\Program Files\\Orvane\\uninstall.exe");
    EXPECT_EQ(uninstall["Working directory"], "C:\\Program Files\\Orvane");
}

TEST_F(Step6, EmptyAddressesAndBlanksAroundTheStreamingServer) {
    Fill("", "", "  rs.example ", " mail ");
    step6->btnNext->click();
    ASSERT_NE(harness.Find<frmComplete>(), nullptr);
    for (const char* line : {"serveraddress=:", "realserver=rs.example", "smtpserver=mail",
                             "virtualdir=http://  rs.example :8080/ramgen",
                             "virtualmms=http://  rs.example :8080/asxgen"}) {
        EXPECT_TRUE(ConfHasLine(line)) << line;
    }
    EXPECT_EQ(ReadFile(Group() / "Orvane v2.0.url"), "[Internetshortcut]\r\nURL=http://:\r\n");
}

// With a non-empty password the line ends in the password, "localhost realmedia site s3cret", with
// no trailing blank.
TEST_F(Step6, APasswordEndsBothCopies) {
    Globals().DbUser = "site";
    Globals().DbPassword = "s3cret";
    step6->btnNext->click();
    EXPECT_EQ(ReadFile(SystemCopy()), "localhost realmedia site s3cret");
    EXPECT_EQ(ReadFile(BinCopy()), "localhost realmedia site s3cret");
}

// Removing mscomctl.ocx from the medium makes that copy fail. The assertions after the failure
// show the order: both qmconfig copies and uninstall.lst come before it, and the Start-menu group
// after it.
TEST_F(Step6, AFailureStopsAndNextAgainRewritesEverything) {
    std::filesystem::remove(Host("C:\\media\\mscomctl.ocx"));
    Fill("web", "80", "rs", "mail");
    step6->btnNext->click();
    ASSERT_EQ(harness.messages.size(), 1u);
    // Source, line feed, carriage return, description.
    const std::string& text = harness.messages[0].text;
    // The message must split at this pair, with a non-empty source part before it and only the
    // description after it.
    const auto breakAt = text.find("\n\r");
    ASSERT_NE(breakAt, std::string::npos) << text;
    EXPECT_FALSE(text.substr(0, breakAt).empty());
    EXPECT_EQ(text.substr(breakAt + 2), "File not found");
    EXPECT_EQ(harness.Find<frmStep6>(), step6);
    // What came before the failure is done; nothing after it.
    EXPECT_EQ(ReadFile(BinCopy()), "localhost realmedia root ");
    EXPECT_TRUE(std::filesystem::exists(ProgramDir() / "uninstall.lst"));
    EXPECT_FALSE(std::filesystem::exists(Group()));

    // Second press: the stale two-line system copy and the stale uninstall.lst must be wholly
    // replaced. The new password is read at press time, and the message count staying at 1 shows
    // that no further box appeared.
    WriteFile(Host("C:\\media\\mscomctl.ocx"), "content of mscomctl.ocx");
    WriteFile(SystemCopy(), "stale\nsecond line\n");
    WriteFile(ProgramDir() / "uninstall.lst", "stale");
    Globals().DbPassword = "now";
    Type(step6->editWeb, "web2");
    step6->btnNext->click();
    EXPECT_EQ(harness.messages.size(), 1u);
    ASSERT_NE(harness.Find<frmComplete>(), nullptr);
    EXPECT_EQ(ReadFile(SystemCopy()), "localhost realmedia root now");
    EXPECT_EQ(ReadFile(BinCopy()), "localhost realmedia root now");
    EXPECT_EQ(ReadFile(ProgramDir() / "uninstall.lst"), "content of uninstall.lst");
    EXPECT_EQ(Conf("serveraddress"), "web2:80");
    EXPECT_EQ(ReadFile(Group() / "Orvane v2.0.url"),
              "[Internetshortcut]\r\nURL=http://web2:80\r\n");
    EXPECT_EQ(LnkInfo(Group() / "Uninstall.lnk")["Description"], "Uninstall");
}

// Deleting the Programs value is the only change, so a failure at the group folder shows up as
// "Path not found".
TEST_F(Step6, NoStartMenuFolderValueFailsAtTheGroupFolder) {
    platform::HKEY key = nullptr;
    ASSERT_EQ(platform::RegOpenKeyEx(
                  platform::HKEY_CURRENT_USER,
                  "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", &key),
              0);
    ASSERT_EQ(platform::RegDeleteValue(key, "Programs"), 0);
    platform::RegCloseKey(key);
    step6->btnNext->click();
    // The unreadable value reads "0": the group would be the relative folder "0\\Orvane".
    ASSERT_EQ(harness.messages.size(), 1u);
    EXPECT_NE(harness.messages[0].text.find("\n\rPath not found"), std::string::npos)
        << harness.messages[0].text;
    EXPECT_EQ(harness.Find<frmStep6>(), step6);
    // mscomctl.ocx was already copied, so the program files come before the group folder.
    EXPECT_EQ(ReadFile(ProgramDir() / "mscomctl.ocx"), "content of mscomctl.ocx");
}

// Links planted where Step 6 writes lead out of the machine: none is written through. Each stops
// the sequence with the page's error box ("Permission denied") and the page stays; once the link
// is gone, Next finishes. The folders themselves may lie anywhere: a streaming server whose
// folder is a link out of the machine still gets its settings copy.
TEST_F(Step6, PlantedLinksOutOfTheMachineAreNotWrittenThrough) {
    namespace fs = std::filesystem;
    testing_support::TempDir outside;
    WriteFile(outside.path() / "target", "outside");
    fs::create_directories(outside.path() / "folder");
    fs::create_directories(ProgramDir());
    fs::create_directories(Group());
    const fs::path elsewhere = outside.path() / "Helix Server";
    fs::create_directories(elsewhere / "Bin");
    // The streaming server's folder becomes a directory link to outside. The final press at the
    // end shows that writing through such a folder link is still accepted.
    fs::remove_all(Host(Globals().StreamServerDir));
    fs::create_directory_symlink(elsewhere, Host("C:\\Program Files\\Real") / "Helix Server");

    // Every file Step 6 writes. The server's copy is named at its real location outside, where a
    // planted link would actually sit.
    const std::vector<fs::path> files = {
        Host(Globals().CgiDir) / "config.exe",
        ProgramDir() / "Uninstall.exe",
        ProgramDir() / "uninstall.lst",
        ProgramDir() / "mscomctl.ocx",
        SystemCopy(),
        elsewhere / "Bin" / "qmconfig.cfg",
        Group() / "Orvane v2.0.url",
        Group() / "Configuration Editor.lnk",
        Group() / "Uninstall.lnk",
    };
    // Messages expected so far; each refused press must add exactly one.
    std::size_t shown = 0;
    // One press that must be refused: a "Permission denied" box, the page kept, the outside file
    // unchanged, and no file created in the outside folder by following a dangling link.
    const auto refused = [&](const std::string& what) {
        SCOPED_TRACE(what);
        step6->btnNext->click();
        ASSERT_EQ(harness.messages.size(), ++shown);
        EXPECT_NE(harness.messages.back().text.find("\n\rPermission denied"), std::string::npos)
            << harness.messages.back().text;
        EXPECT_EQ(harness.Find<frmStep6>(), step6);
        EXPECT_EQ(ReadFile(outside.path() / "target"), "outside");
        EXPECT_TRUE(fs::is_empty(outside.path() / "folder"));
    };
    // Each file gets two plants in turn, a link to an existing file and a link to nothing. Each is
    // removed before the next, so exactly one link is planted at a time.
    for (const fs::path& file : files) {
        fs::remove(file);
        fs::create_symlink(outside.path() / "target", file);
        refused(file.string());
        fs::remove(file);
        // A link to nothing would make its target outside.
        fs::create_symlink(outside.path() / "folder" / "made", file);
        refused(file.string() + " (dangling)");
        fs::remove(file);
    }
    // Both folders exist and may hold files, so remove_all clears them. fs::remove then deletes
    // only the directory link.
    for (const fs::path& folder : {ProgramDir(), Group()}) {
        fs::remove_all(folder);
        fs::create_directory_symlink(outside.path() / "folder", folder);
        refused(folder.string());
        fs::remove(folder);
    }

    // A folder that is not there holds no link: its write fails as it always has.
    fs::rename(elsewhere / "Bin", elsewhere / "Bin.away");
    step6->btnNext->click();
    ASSERT_EQ(harness.messages.size(), ++shown);
    EXPECT_NE(harness.messages.back().text.find("\n\rPath not found"), std::string::npos)
        << harness.messages.back().text;
    fs::rename(elsewhere / "Bin.away", elsewhere / "Bin");

    // With every plant gone, Next adds no message and reaches the completion page.
    step6->btnNext->click();
    EXPECT_EQ(harness.messages.size(), shown);
    ASSERT_NE(harness.Find<frmComplete>(), nullptr);
    EXPECT_EQ(ReadFile(elsewhere / "Bin" / "qmconfig.cfg"), "localhost realmedia root ");
    EXPECT_EQ(ReadFile(ProgramDir() / "uninstall.lst"), "content of uninstall.lst");
}

// A local user who may write the cgi folder swaps config.exe between nothing and a link to a file
// outside while Next is pressed again and again: a press may fail, the file outside is never
// written.
TEST_F(Step6, ALinkSwappedInNeverTakesAProgramCopyOutside) {
    namespace fs = std::filesystem;
    // The swapper and the cgi folder are given to this uid so that another local user does the
    // swapping.
    constexpr uid_t kNobody = 65534;
    testing_support::TempDir outside;
    const fs::path target = outside.path() / "target";
    WriteFile(target, "root's own");
    // Mode 0755 lets that user reach the target to link to it but not write into the folder.
    fs::permissions(outside.path(), fs::perms(0755));
    const fs::path cgi = Host(Globals().CgiDir);
    ASSERT_TRUE(testing_support::GiveFolderTo(cgi, machine.path(), kNobody));

    testing_support::LinkSwapper swapper(cgi / "config.exe", target, kNobody);
    // The swapper is checked to be running before any press, so the presses really race with it.
    ASSERT_TRUE(swapper.SeenAtWork());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int presses = 0, finished = 0;
    // Bounded both by presses and by time. A press that completes is followed by a fresh Step 6
    // opened from the completion page, so every press is on Step 6.
    for (; presses < 300 && std::chrono::steady_clock::now() < deadline; ++presses) {
        if (auto* complete = harness.Find<frmComplete>()) {
            ++finished;
            step6 = SwitchTo<frmStep6>(complete);
        }
        step6->btnNext->click();
        ASSERT_EQ(ReadFile(target), "root's own") << "written through after " << presses;
    }
    // At least 20 presses, and at least one press that did not finish, show that the presses met
    // the swaps.
    EXPECT_GE(presses, 20) << "too few presses to have met the swaps";
    EXPECT_LT(finished, presses) << "no press met the swaps";
}

// system.conf is changed after Step 6 opened, so the "kept" login can only come from a reload on
// Back.
TEST_F(Step6, BackReloadsStep5FromSystemConf) {
    WriteIniValue("System", "realadminlogin", "kept", SystemConf());
    step6->btnBack->click();
    auto* step5 = harness.Find<frmStep5>();
    ASSERT_NE(step5, nullptr);
    EXPECT_EQ(Text(step5->editLogin), "kept");
    EXPECT_EQ(harness.Find<frmStep6>(), nullptr);
}

}  // namespace

namespace {

struct ShortcutCase {
    const char* name;
    const char* path;
    const char* file;  // the file that is saved
};
// Makes gtest print a case as its name.
void PrintTo(const ShortcutCase& c, std::ostream* os) {
    *os << c.name;
}

class ShortcutName : public ::testing::TestWithParam<ShortcutCase> {};

TEST_P(ShortcutName, GetsLnkUnlessItEndsInLnkOrUrl) {
    testing_support::ScopedMachine machine;
    ASSERT_FALSE(CreateShortcut(std::string("C:\\") + GetParam().path, "Editor",
                                "C:\\Apache\\cgi-bin\\config.exe", "C:\\Apache\\cgi-bin"));
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(platform::HostPath("C:\\"))) {
        if (entry.is_regular_file())
            files.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(files, std::vector<std::string>{GetParam().file});
    EXPECT_EQ(LnkInfo(platform::HostPath(std::string("C:\\") + GetParam().file))["Description"],
              "Editor");
}

// ".lnk" is appended unless the path ends in ".lnk" or ".url" in any case. "Editor.lnk2" becomes
// "Editor.lnk2.lnk", and "E", shorter than four characters, becomes "E.lnk". The last argument
// names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Paths, ShortcutName,
    ::testing::Values(ShortcutCase{"plain", "Editor", "Editor.lnk"},
                      ShortcutCase{"lnk_in_capitals", "Editor.LNK", "Editor.LNK"},
                      ShortcutCase{"url_mixed_case", "Editor.uRl", "Editor.uRl"},
                      ShortcutCase{"lnk_not_at_the_end", "Editor.lnk2", "Editor.lnk2.lnk"},
                      ShortcutCase{"shorter_than_four", "E", "E.lnk"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
