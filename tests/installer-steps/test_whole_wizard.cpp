// One whole installation, agreement to Finish, on a machine made by tools/machine with Apache and
// the streaming server staged, from the installation media assembled by the build, against the
// test server. Every page is driven by its buttons; afterwards every file, key, setting, table
// and shortcut that the installation leaves is checked.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/m_globals.h"
#include "installer/frmComplete.h"
#include "installer/frmCopyFiles.h"
#include "installer/frmSearchApache.h"
#include "installer/frmStep1.h"
#include "installer/frmStep2.h"
#include "installer/frmStep3.h"
#include "installer/frmStep4.h"
#include "installer/frmStep5.h"
#include "installer/frmStep6.h"
#include "installer/frmStepMain.h"
#include "installer/globals.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "support/db_admin.h"
#include "support/form_harness.h"
#include "support/lnkinfo.h"
#include "support/machine_prefix.h"
#include "support/temp_dir.h"
#include "tools/machine/machine_tool.h"

namespace fs = std::filesystem;
using testing_support::DbAdmin;
using testing_support::FormHarness;
using testing_support::LnkInfo;
using testing_support::ReadFile;
using Rows = std::vector<std::vector<std::string>>;

namespace {

constexpr const char* kCgi = "C:\\Program Files\\Apache Group\\Apache\\cgi-bin";
constexpr const char* kWebRoot = "C:\\Program Files\\Apache Group\\Apache\\htdocs";
// The search names drives in lower case.
constexpr const char* kHelix = "c:\\Program Files\\Real\\Helix Server";

fs::path Host(const std::string& windowsPath) {
    return platform::HostPath(windowsPath);
}

// Every file below `folder`, as paths relative to it.
std::vector<fs::path> FilesBelow(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), folder));
    }
    return files;
}

// The MySQL account given on Step 3.
struct Account {
    const char* name;
    const char* user;
    const char* password;
};

class WholeWizard : public ::testing::TestWithParam<Account> {
protected:
    void SetUp() override {
        ASSERT_FALSE(machine_tool::Create(machine.path()));
        ASSERT_FALSE(machine_tool::StageApache());
        ASSERT_FALSE(machine_tool::StageStreamingServer());
        // Each service call notes the process id of its `net` (ids are handed out in the order
        // the installer starts the commands) and whether the copy had already reached its last
        // file.
        const fs::path lastCopied = Host(std::string(kHelix) + "\\plugins\\countwatch.so");
        for (const char* service : {"mysql", "rmserver", "Helix Server"}) {
            ASSERT_FALSE(platform::MapService(
                service, "f() { if [ -e '" + lastCopied.string() +
                             "' ]; then s=copied; else s=not-copied; fi; echo \"$PPID " + service +
                             " $1 $s\" >>'" + serviceLog.string() + "'; }; f"));
        }

        // The medium on drive D: the build's installation media, every program on it built.
        const fs::path built = fs::path(ORVANE_TEST_BINARY_DIR) / "installation-media";
        ASSERT_TRUE(fs::exists(built / "tavikV2" / "tavik_conf" / "system.conf"));
        fs::copy(built, media.path(), fs::copy_options::recursive);
        for (const char* file : {"config.exe", "Uninstall.exe", "uninstall.lst", "mscomctl.ocx"}) {
            ASSERT_TRUE(fs::exists(media.path() / "tavikV2" / file)) << file;
        }
        ASSERT_FALSE(platform::MapDrive('d', media.path().string()));
        // As the launcher starts it: from the media's root, with the installation folder.
        ASSERT_FALSE(platform::SetCurrentDirectory("D:\\"));
        SetCommandLine("D:\\tavikV2");
        Globals() = InstallerGlobals{};
        admin.Exec("DROP DATABASE IF EXISTS realmedia");
        if (std::string(GetParam().user) != "root") {
            admin.Exec(std::string("DROP USER IF EXISTS '") + GetParam().user + "'@'localhost'");
            admin.Exec(std::string("CREATE USER '") + GetParam().user +
                       "'@'localhost' IDENTIFIED BY '" + Escaped(GetParam().password) + "'");
            admin.Exec(std::string("GRANT ALL ON realmedia.* TO '") + GetParam().user +
                       "'@'localhost'");
        }
    }
    void TearDown() override {
        fs::current_path(startDir);
        Globals() = InstallerGlobals{};
        SetCommandLine(std::string());
        admin.Exec("DROP DATABASE IF EXISTS realmedia");
        if (std::string(GetParam().user) != "root")
            admin.Exec(std::string("DROP USER IF EXISTS '") + GetParam().user + "'@'localhost'");
    }

    // A text for a single-quoted value of the test's own statements.
    static std::string Escaped(const std::string& text) {
        std::string escaped;
        for (char c : text) {
            if (c == '\'' || c == '\\')
                escaped += '\\';
            escaped += c;
        }
        return escaped;
    }

    // Lets the event loop run until `done` or ten seconds have passed.
    static bool WaitFor(const std::function<bool()>& done) {
        for (int i = 0; i < 500 && !done(); ++i)
            FormHarness::Wait(20);
        return done();
    }

    template <class Page>
    Page* Open() {
        Page* page = nullptr;
        WaitFor([&] { return (page = harness.Find<Page>()) != nullptr; });
        return page;
    }

    static void Type(QLineEdit* box, const char* text) { box->setText(QString::fromUtf8(text)); }

    // One run of the program from the agreement to Finish, with the answers each page offers and
    // an administrator on Steps 4 and 5.
    void WalkToFinish() {
        Globals() = InstallerGlobals{};
        auto* agreement = SwitchTo<frmStepMain>(nullptr);
        agreement->Option1->click();
        agreement->btn_Next->click();
        for (auto next : std::initializer_list<std::function<bool()>>{
                 [&] { return Press<frmStep1>(); },
                 [&] { return Press<frmStep2>(); },
                 [&] {
                     auto* copy = Open<frmCopyFiles>();
                     return copy != nullptr &&
                            WaitFor([&] { return copy->btnNext->isEnabled(); }) &&
                            Press<frmCopyFiles>();
                 },
                 [&] { return Press<frmStep3>(); },
                 [&] {
                     auto* step4 = Open<frmStep4>();
                     if (step4 == nullptr)
                         return false;
                     Type(step4->editLogin, "webmaster");
                     return Press<frmStep4>();
                 },
                 [&] {
                     auto* step5 = Open<frmStep5>();
                     if (step5 == nullptr)
                         return false;
                     Type(step5->editLogin, "helixadmin");
                     return Press<frmStep5>();
                 },
                 [&] { return Press<frmStep6>(); },
             }) {
            ASSERT_TRUE(next()) << (harness.messages.empty() ? "" : harness.messages[0].text);
        }
        auto* complete = Open<frmComplete>();
        ASSERT_NE(complete, nullptr) << (harness.messages.empty() ? "" : harness.messages[0].text);
        complete->btnFinish->click();
    }
    // Presses Next on the page of type Page once it is open.
    template <class Page>
    bool Press() {
        Page* page = Open<Page>();
        if (page == nullptr)
            return false;
        page->btnNext->click();
        return true;
    }

    fs::path startDir = fs::current_path();
    testing_support::TempDir scratch;
    fs::path serviceLog = scratch.path() / "services.log";
    testing_support::ScopedMachine machine;
    testing_support::TempDir media;
    DbAdmin admin;
    FormHarness harness{"install"};
};

TEST_P(WholeWizard, AgreementToFinishLeavesAWorkingInstallation) {
    const Account& account = GetParam();
    auto* agreement = SwitchTo<frmStepMain>(nullptr);
    agreement->Option1->click();
    agreement->btn_Next->click();

    auto* step1 = Open<frmStep1>();
    ASSERT_NE(step1, nullptr);
    ASSERT_TRUE(step1->radioApache->isChecked());
    step1->btnNext->click();
    ASSERT_NE(harness.Find<frmSearchApache>(), nullptr);

    // The search runs a second later and opens Step 2 with what it found.
    auto* step2 = Open<frmStep2>();
    ASSERT_NE(step2, nullptr);
    EXPECT_EQ(step2->editRoot->text().toStdString(), kWebRoot);
    EXPECT_EQ(step2->editCgi->text().toStdString(), kCgi);
    EXPECT_EQ(step2->editRealServer->text().toStdString(), kHelix);
    step2->btnNext->click();

    auto* copy = Open<frmCopyFiles>();
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(WaitFor([&] { return copy->btnNext->isEnabled(); })) << "the copy did not end";
    copy->btnNext->click();

    auto* step3 = Open<frmStep3>();
    ASSERT_NE(step3, nullptr);
    // The answer offered is root with an empty password.
    if (std::string(account.user) != "root") {
        Type(step3->editUsername, account.user);
        Type(step3->editPassword, account.password);
    }
    step3->btnNext->click();

    auto* step4 = Open<frmStep4>();
    ASSERT_NE(step4, nullptr) << (harness.messages.empty() ? "" : harness.messages[0].text);
    Type(step4->editLogin, " webmaster ");
    Type(step4->editUsername, "Web Master");
    Type(step4->editPassword, "it's secret");
    Type(step4->editPassword2, "it's secret");
    Type(step4->editEmail, "admin@example.org");
    step4->btnNext->click();

    auto* step5 = Open<frmStep5>();
    ASSERT_NE(step5, nullptr) << (harness.messages.empty() ? "" : harness.messages[0].text);
    Type(step5->editLogin, "helixadmin");
    Type(step5->editPassword, "helixpass");
    Type(step5->editPort, "9090");
    step5->btnNext->click();

    auto* step6 = Open<frmStep6>();
    ASSERT_NE(step6, nullptr);
    Type(step6->editWeb, "www.example.org");
    Type(step6->editWebPort, "8000");
    Type(step6->editRealServer, "media.example.org");
    Type(step6->editSMTP, "mail.example.org");
    step6->btnNext->click();

    auto* complete = Open<frmComplete>();
    ASSERT_NE(complete, nullptr) << (harness.messages.empty() ? "" : harness.messages[0].text);
    complete->btnFinish->click();
    EXPECT_EQ(harness.LoadedCount(), 0u);
    EXPECT_EQ(harness.programEnds, 1);
    EXPECT_TRUE(harness.messages.empty()) << harness.messages[0].text;

    // Files: each installation folder's contents where they belong, as on the medium.
    const fs::path tavik = media.path() / "tavikV2";
    const struct {
        const char* source;
        std::string target;
    } copies[] = {{"tavik_bin", kCgi},
                  {"tavik_conf", kCgi},
                  {"tavik_content", kWebRoot},
                  {"docs", std::string(kWebRoot) + "\\doc"},
                  {"rs_bin", std::string(kHelix) + "\\bin"},
                  {"rs_lib", std::string(kHelix) + "\\plugins"}};
    for (const auto& c : copies) {
        for (const fs::path& file : FilesBelow(tavik / c.source)) {
            if (file == "system.conf")
                continue;  // its keys are set below
            EXPECT_EQ(ReadFile(Host(c.target) / file), ReadFile(tavik / c.source / file))
                << c.source << "/" << file;
        }
    }
    EXPECT_EQ(ReadFile(Host(kCgi) / "config.exe"), ReadFile(tavik / "config.exe"));
    const fs::path programDir = Host("C:\\Program Files\\Orvane");
    for (const char* file : {"Uninstall.exe", "uninstall.lst", "mscomctl.ocx"}) {
        EXPECT_EQ(ReadFile(programDir / file), ReadFile(tavik / file)) << file;
    }

    // The site settings: every key the installer writes, and the rest of the file as shipped.
    const std::string conf = std::string(kCgi) + "\\system.conf";
    const std::map<std::string, std::string> keys = {
        {"serveraddress", "www.example.org:8000"},
        {"realserver", "media.example.org"},
        {"realadminlogin", "helixadmin"},
        {"realadminpassword", "helixpass"},
        {"realadminport", "9090"},
        {"basedir", std::string(kHelix) + "\\Content"},
        {"virtualdir", "http://media.example.org:8080/ramgen"},
        {"virtualmms", "http://media.example.org:8080/asxgen"},
        {"database_connectstring", "DBI:mysql:realmedia"},
        {"database_userstring", account.user},
        {"database_passwordstring", account.password},
        {"adminmail", "admin@example.org"},
        {"smtpserver", "mail.example.org"},
        {"icondir",
         ReadIniValue("System", "icondir", "", (tavik / "tavik_conf/system.conf").string())},
    };
    for (const auto& [key, value] : keys) {
        EXPECT_EQ(ReadIniValue("System", key, "", conf), value) << key;
    }
    EXPECT_EQ(ReadIniValue("MIME-types", "rm", "", conf), "application/vnd.rn-realmedia");

    // The plug-ins' database settings, both copies.
    const std::string qmconfig =
        std::string("localhost realmedia ") + account.user + " " + account.password;
    EXPECT_EQ(ReadFile(Host("C:\\Windows\\System32\\qmconfig.cfg")), qmconfig);
    EXPECT_EQ(ReadFile(Host(std::string(kHelix) + "\\Bin\\qmconfig.cfg")), qmconfig);

    // The three files that hold the database password: other users cannot read them, and the
    // system folder's copy, which no server reads, is its owner's alone.
    const auto modeOf = [&](const std::string& file) {
        return fs::status(Host(file)).permissions();
    };
    constexpr fs::perms kOthers = fs::perms::others_read | fs::perms::others_write;
    constexpr fs::perms kGroup = fs::perms::group_read | fs::perms::group_write;
    const std::string systemCopy = "C:\\Windows\\System32\\qmconfig.cfg";
    for (const std::string& file : {conf, std::string(kHelix) + "\\Bin\\qmconfig.cfg", systemCopy})
        EXPECT_EQ(modeOf(file) & kOthers, fs::perms::none) << file;
    EXPECT_EQ(modeOf(systemCopy) & kGroup, fs::perms::none);

    // The uninstaller's settings.
    EXPECT_EQ(platform::GetSetting("TAVIK", "Uninstall", "webcgi", "?"), kCgi);
    EXPECT_EQ(platform::GetSetting("TAVIK", "Uninstall", "webroot", "?"), kWebRoot);

    // The database: four tables and the administrator.
    EXPECT_EQ(admin.Rows("SHOW TABLES FROM realmedia"),
              (Rows{{"active_connection"}, {"live_connection"}, {"realmediadatabase"}, {"user"}}));
    EXPECT_EQ(
        admin.Rows("SELECT id, login, password, username, useremail, status, allren, "
                   "alledit, alldel, allup, allnewf, allcopy, allmove, allrefr, allview, "
                   "alltext, dbmodify, dbdelete FROM realmedia.user"),
        (Rows{{"1", "webmaster", "it's secret", "Web Master", "admin@example.org", "Administrator",
               "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1"}}));

    // The Start-menu group.
    const fs::path group =
        Host(ReadRegString(platform::HKEY_CURRENT_USER,
                           "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                           "Programs", "") +
             "\\Orvane");
    EXPECT_EQ(ReadFile(group / "Orvane v2.0.url"),
              "[Internetshortcut]\r\nURL=http://www.example.org:8000\r\n");
    auto editor = LnkInfo(group / "Configuration Editor.lnk");
    EXPECT_EQ(editor["Description"], "Configuration Editor");
    EXPECT_EQ(editor["Local path"], std::string(kCgi) + "\\config.exe");
    EXPECT_EQ(editor["Working directory"], kCgi);
    auto uninstall = LnkInfo(group / "Uninstall.lnk");
    EXPECT_EQ(uninstall["Description"], "Uninstall");
    EXPECT_EQ(uninstall["Local path"], "C:\\Program Files\\Orvane\\uninstall.exe");
    EXPECT_EQ(uninstall["Working directory"], "C:\\Program Files\\Orvane");

    // The service commands in the order the installer started them, each once: both
    // streaming-server services stopped before the copy, rmserver started once the copy has
    // ended, MySQL started by Step 3. The commands are not waited for, so whether a stop ran
    // before the copy's last file arrived is not looked at.
    std::string log;
    WaitFor([&] {
        log = ReadFile(serviceLog);
        return std::count(log.begin(), log.end(), '\n') >= 4;
    });
    std::map<long, std::string> started;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const auto blank = line.find(' ');
        started.emplace(std::stol(line.substr(0, blank)), line.substr(blank + 1));
    }
    std::vector<std::string> calls;
    for (const auto& [pid, call] : started)
        calls.push_back(call.starts_with("rmserver stop") || call.starts_with("Helix Server stop")
                            ? call.substr(0, call.rfind(' '))
                            : call);
    EXPECT_EQ(calls, (std::vector<std::string>{"rmserver stop", "Helix Server stop",
                                               "rmserver start copied", "mysql start copied"}))
        << log;
}

TEST_P(WholeWizard, ASecondInstallationFromReadOnlyMediaFinishesToo) {
    // Every file of a CD-ROM is read-only, and its copies keep that attribute.
    for (const auto& entry : fs::recursive_directory_iterator(media.path())) {
        if (entry.is_regular_file())
            fs::permissions(
                entry.path(),
                fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                fs::perm_options::remove);
    }
    WalkToFinish();
    WalkToFinish();
    EXPECT_EQ(harness.programEnds, 2);
    EXPECT_TRUE(harness.messages.empty()) << harness.messages[0].text;
    // What the last page copied is left writable, as the copy page leaves its files.
    for (const std::string& file : {std::string(kCgi) + "\\config.exe",
                                    std::string("C:\\Program Files\\Orvane\\Uninstall.exe"),
                                    std::string("C:\\Program Files\\Orvane\\uninstall.lst"),
                                    std::string("C:\\Program Files\\Orvane\\mscomctl.ocx")}) {
        EXPECT_EQ(platform::GetFileAttributes(file) & platform::FILE_ATTRIBUTE_READONLY, 0u)
            << file;
    }
}

// A streaming server installed outside the machine, where "Program Files" reaches it through a
// folder link: the search finds it there, and the copy page and Step 6 write into its folders.
TEST_P(WholeWizard, AStreamingServerAtALinkedLocationIsFoundAndInstalledInto) {
    const fs::path real = Host("C:\\Program Files\\Real");
    const fs::path elsewhere = scratch.path() / "Real";
    fs::copy(real, elsewhere, fs::copy_options::recursive);
    fs::remove_all(real);
    fs::create_directory_symlink(elsewhere, real);

    WalkToFinish();
    EXPECT_TRUE(harness.messages.empty()) << harness.messages[0].text;
    EXPECT_EQ(ReadIniValue("System", "basedir", "", std::string(kCgi) + "\\system.conf"),
              std::string(kHelix) + "\\Content");
    const fs::path server = elsewhere / "Helix Server";
    EXPECT_TRUE(fs::exists(server / "plugins" / "countwatch.so"));
    // WalkToFinish takes Step 3's offer, root without a password.
    EXPECT_EQ(ReadFile(server / "Bin" / "qmconfig.cfg"), "localhost realmedia root ");
}

// An administrator linked the system folder's copy of qmconfig.cfg to the streaming server's, so
// that the editor's System page reaches the plug-ins. The link stays inside the machine: the
// wizard writes through it, as the editor does, and finishes.
TEST_P(WholeWizard, ASystemCopyLinkedToTheServersCopyIsWrittenThroughToTheEnd) {
    const fs::path serverCopy = Host(std::string(kHelix) + "\\Bin\\qmconfig.cfg");
    const fs::path systemCopy = Host("C:\\Windows\\System32\\qmconfig.cfg");
    testing_support::WriteFile(serverCopy, "localhost realmedia old secret");
    fs::permissions(serverCopy, fs::perms(0640));
    fs::create_symlink(serverCopy, systemCopy);

    WalkToFinish();
    EXPECT_EQ(harness.programEnds, 1);
    EXPECT_TRUE(harness.messages.empty()) << harness.messages[0].text;
    EXPECT_TRUE(fs::is_symlink(systemCopy));
    EXPECT_EQ(ReadFile(serverCopy), "localhost realmedia root ");
    // The server's group still reads it; no one else does.
    EXPECT_EQ(fs::status(serverCopy).permissions(), fs::perms(0640));
    const fs::path group =
        Host(ReadRegString(platform::HKEY_CURRENT_USER,
                           "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                           "Programs", "") +
             "\\Orvane");
    for (const fs::path& file :
         {Host("C:\\Program Files\\Orvane\\Uninstall.exe"),
          Host(std::string(kCgi) + "\\config.exe"), group / "Orvane v2.0.url",
          group / "Configuration Editor.lnk", group / "Uninstall.lnk"}) {
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
    }
}

INSTANTIATE_TEST_SUITE_P(Accounts, WholeWizard,
                         ::testing::Values(Account{"root_without_password", "root", ""},
                                           Account{"account_with_quote_and_backslash", "rm_wizard",
                                                   "q'uo\\te\"x"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
