// Steps 3 and 4 against the test server, driven by their buttons.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <fstream>
#include <string>
#include <vector>

#include "installer/frmCopyFiles.h"
#include "installer/frmStep2.h"
#include "installer/frmStep3.h"
#include "installer/frmStep4.h"
#include "installer/frmStep5.h"
#include "installer/realmedia_db.h"
#include "steps_fixture.h"
#include "support/db_admin.h"

using testing_support::DbAdmin;
using testing_support::FormHarness;
using testing_support::kConnectFailed;
using testing_support::ReadFile;
using testing_support::StepsFixture;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// The steps that work on the database `realmedia`: none is there when a test begins or ends.
class DatabaseSteps : public StepsFixture {
protected:
    // The database is dropped at both ends so that a test that stops halfway cannot leave
    // realmedia behind for the next one.
    void SetUp() override {
        StepsFixture::SetUp();
        admin.Exec("DROP DATABASE IF EXISTS realmedia");
    }
    void TearDown() override {
        admin.Exec("DROP DATABASE IF EXISTS realmedia");
        StepsFixture::TearDown();
    }
    DbAdmin admin;
};

class Step3 : public DatabaseSteps {
protected:
    void SetUp() override {
        DatabaseSteps::SetUp();
        // A database of an earlier installation, which Next must replace.
        admin.Exec("CREATE DATABASE realmedia");
        admin.Exec("CREATE TABLE realmedia.earlier (n int)");
    }
    void TearDown() override {
        // Only Step3Fails creates these accounts; IF EXISTS keeps teardown quiet for every other
        // test.
        for (const char* account : {"'rm_none'@'localhost'", "'rm_droponly'@'localhost'"}) {
            admin.Exec(std::string("DROP USER IF EXISTS ") + account);
        }
        DatabaseSteps::TearDown();
    }

    Rows Tables() { return admin.Rows("SHOW TABLES FROM realmedia"); }

    // The lines that `net` has logged so far, waiting a little for the started command.
    std::string NetLogWhenItHas(const std::string& call) {
        std::string log;
        // Rereads the log at most 100 times, 20 ms apart, so about 2 s, stopping once call
        // appears; it returns the last text read even when call never showed up, so callers still
        // check find themselves.
        for (int i = 0; i < 100 && log.find(call) == std::string::npos; ++i) {
            FormHarness::Wait(20);
            log = ReadFile(platform::NetLogPath());
        }
        return log;
    }
};

// The tables a successful Next leaves in realmedia, in the order SHOW TABLES is compared against.
const Rows kFourTables = {
    {"active_connection"}, {"live_connection"}, {"realmediadatabase"}, {"user"}};

TEST_F(Step3, DefaultAnswerBuildsTheDatabaseAndOpensStep4) {
    auto* step3 = SwitchTo<frmStep3>(nullptr);
    EXPECT_EQ(Text(step3->editUsername), "root");
    EXPECT_EQ(Text(step3->editPassword), "");
    EXPECT_EQ(step3->editPassword->echoMode(), QLineEdit::Password);
    step3->btnNext->click();

    EXPECT_TRUE(harness.messages.empty());
    EXPECT_EQ(harness.Find<frmStep3>(), nullptr);
    ASSERT_NE(harness.Find<frmStep4>(), nullptr);
    EXPECT_EQ(Globals().DbUser, "root");
    EXPECT_EQ(Globals().DbPassword, "");
    EXPECT_EQ(Tables(), kFourTables);
    // Next also starts the database service through net, and the test waits for that command to
    // reach the log.
    EXPECT_NE(NetLogWhenItHas("net start mysql").find("net start mysql"), std::string::npos);
}

struct FailureCase {
    const char* name;
    const char* user;
    const char* password;
    // The other fields give the typed account, the one message expected, and whether the earlier
    // database must still exist afterwards.
    const char* grant;  // given to `user`, created first, unless empty
    const char* message;
    bool earlierDatabaseLeft;
};
// gtest prints a parameter through PrintTo, so a failure names the case instead of dumping the
// struct's bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class Step3Fails : public Step3, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(Step3Fails, ShowsOneMessageAndStays) {
    const FailureCase& c = GetParam();
    // root already exists on the test server; any other user is created with no password, so the
    // typed empty password matches it.
    if (std::string(c.user) != "root") {
        const std::string account = std::string("'") + c.user + "'@'localhost'";
        admin.Exec("CREATE USER " + account);
        // Tests the first character, so the empty string "" means no grant is given.
        if (*c.grant)
            admin.Exec(std::string(c.grant) + " TO " + account);
    }
    auto* step3 = SwitchTo<frmStep3>(nullptr);
    Type(step3->editUsername, c.user);
    Type(step3->editPassword, c.password);
    step3->btnNext->click();

    // Comparing with a one-element vector fails on a missing message as well as on a second one.
    EXPECT_EQ(harness.MessageTexts(), std::vector<std::string>{c.message});
    EXPECT_EQ(harness.messages.at(0).caption, "install");
    ASSERT_EQ(harness.Find<frmStep3>(), step3);
    EXPECT_EQ(harness.Find<frmStep4>(), nullptr);
    EXPECT_EQ(Text(step3->editUsername), c.user);
    EXPECT_EQ(Text(step3->editPassword), c.password);
    // Even a failed Next keeps the typed account in the globals.
    EXPECT_EQ(Globals().DbUser, c.user);
    EXPECT_EQ(Globals().DbPassword, c.password);
    EXPECT_EQ(admin.DatabaseExists("realmedia"), c.earlierDatabaseLeft);
    if (c.earlierDatabaseLeft) {
        EXPECT_EQ(Tables(), Rows{{"earlier"}});
    }
}

// Three refusals: a wrong password fails at connect, an account without rights is refused the
// drop, and an account with only DROP loses the old database before the create is refused.
INSTANTIATE_TEST_SUITE_P(
    Accounts, Step3Fails,
    ::testing::Values(
        FailureCase{"wrong_password", "root", "wrong", "", kConnectFailed, true},
        FailureCase{"no_rights", "rm_none", "", "",
                    "Access denied for user 'rm_none'@'localhost' to database 'realmedia'", true},
        // The drop went through before the create was refused: the database stays dropped.
        FailureCase{"drop_but_no_create", "rm_droponly", "", "GRANT DROP ON realmedia.*",
                    "Access denied for user 'rm_droponly'@'localhost' to database 'realmedia'",
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Step3, ServiceCommandThatCannotStartIsShownAndNothingElseIsDone) {
    // With net.exe gone from the system directory the service command cannot start, so Next stops
    // there: the user stays root and the old database is untouched.
    std::filesystem::remove(Host(GetSystemDir() + "\\net.exe"));
    auto* step3 = SwitchTo<frmStep3>(nullptr);
    step3->btnNext->click();
    EXPECT_EQ(harness.MessageTexts(), std::vector<std::string>{"File not found"});
    EXPECT_EQ(harness.Find<frmStep3>(), step3);
    EXPECT_EQ(Globals().DbUser, "root");
    EXPECT_EQ(Tables(), Rows{{"earlier"}});
}

// Back returns to Step 2, whose boxes are refilled from the globals; the copy page is not shown on
// the way and the program does not end.
TEST_F(Step3, BackOpensStep2WithTheGlobalsPassingTheCopyPage) {
    auto* step3 = SwitchTo<frmStep3>(nullptr);
    step3->btnBack->click();
    auto* step2 = harness.Find<frmStep2>();
    ASSERT_NE(step2, nullptr);
    EXPECT_EQ(harness.Find<frmStep3>(), nullptr);
    EXPECT_EQ(harness.Find<frmCopyFiles>(), nullptr);
    EXPECT_EQ(Text(step2->editRoot), Globals().WebRootDir);
    EXPECT_EQ(Text(step2->editCgi), Globals().CgiDir);
    EXPECT_EQ(Text(step2->editRealServer), Globals().StreamServerDir);
    EXPECT_EQ(harness.programEnds, 0);
}

// Cancel unloads every form and ends the program once, without touching the database.
TEST_F(Step3, CancelEndsTheProgramAndKeepsTheDatabase) {
    auto* step3 = SwitchTo<frmStep3>(nullptr);
    step3->btnCancel->click();
    EXPECT_EQ(harness.LoadedCount(), 0u);
    EXPECT_EQ(harness.programEnds, 1);
    EXPECT_EQ(Tables(), Rows{{"earlier"}});
}

TEST_F(Step3, EnterOnEachControlPressesTheFocusedButtonElseNext) {
    // Enter on a focused Cancel or Back presses that button: the database stays as it was.
    auto* step3 = SwitchTo<frmStep3>(nullptr);
    // Cancel has focus here, so Enter ends the program and Step 4 never opens.
    harness.PressEnterOn(step3->btnCancel);
    EXPECT_EQ(harness.programEnds, 1);
    EXPECT_EQ(harness.Find<frmStep4>(), nullptr);
    EXPECT_EQ(Tables(), Rows{{"earlier"}});

    step3 = SwitchTo<frmStep3>(nullptr);
    harness.PressEnterOn(step3->btnBack);
    EXPECT_NE(harness.Find<frmStep2>(), nullptr);
    EXPECT_EQ(Tables(), Rows{{"earlier"}});
    // Clears the Step 2 window left by the Back round before Step 3 is opened again.
    Form::EndProgram();

    // In a box Enter presses Next.
    step3 = SwitchTo<frmStep3>(nullptr);
    harness.PressEnterOn(step3->editPassword);
    EXPECT_NE(harness.Find<frmStep4>(), nullptr);
    EXPECT_EQ(Tables(), kFourTables);
}

// An account that the settings files could not give back as typed is refused before anything is
// done: no service command, no connection, the database as it was. An empty login would connect
// as the operating-system user and be written as nothing, so that the plug-ins took the password
// for the login.
TEST_F(Step3, AnAccountTheSettingsFilesCannotHoldIsRefusedBeforeAnythingIsDone) {
    // 300 characters, one more than the 299 the refusal message names.
    const std::string longWord(300, 'w');
    const struct {
        std::string user, password;
        const char* says;
    } cases[] = {
        {"", "pw", "cannot hold an empty MySQL login"},
        {"", "", "cannot hold an empty MySQL login"},
        {"my user", "", "cannot hold a blank"},
        {"root", "a b", "cannot hold a blank"},
        {"root", " ", "cannot hold a blank"},
        {"root", "a\tb", "cannot hold a blank"},
        {longWord, "", "longer than 299 characters"},
        {"root", longWord, "longer than 299 characters"},
        // 300 characters of the code page, 600 bytes once in UTF-8.
        {"root", std::string(300, '\xE9'), "longer than 299 characters"},
        {"root", "\"pw\"", "begins and ends with the same quote"},
        {"root", "'pw'", "begins and ends with the same quote"},
        {"'root'", "", "begins and ends with the same quote"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user + "|" + c.password);
        // Each case opens a fresh Step 3, clears earlier messages and ends the program at the
        // bottom, so no window or message carries into the next case.
        auto* step3 = SwitchTo<frmStep3>(nullptr);
        // setText with fromLatin1 sets the boxes directly instead of typing them, and maps each
        // byte to the character of the same number, so '\xE9' becomes one character each.
        step3->editUsername->setText(QString::fromLatin1(c.user));
        step3->editPassword->setText(QString::fromLatin1(c.password));
        harness.messages.clear();
        step3->btnNext->click();
        ASSERT_EQ(harness.messages.size(), 1u);
        EXPECT_NE(harness.messages[0].text.find(c.says), std::string::npos)
            << harness.messages[0].text;
        EXPECT_EQ(harness.messages[0].caption, "install");
        // The refusals carry the installer caption and no icon.
        EXPECT_EQ(harness.messages[0].icon, MessageIcon::None);
        EXPECT_EQ(harness.Find<frmStep3>(), step3);
        EXPECT_EQ(harness.Find<frmStep4>(), nullptr);
        EXPECT_EQ(Globals().DbUser, "root");
        EXPECT_EQ(Globals().DbPassword, "");
        EXPECT_EQ(Tables(), Rows{{"earlier"}});
        Form::EndProgram();
    }
    // Checked once after the loop: not one case got as far as starting the service.
    EXPECT_EQ(ReadFile(platform::NetLogPath()).find("net start mysql"), std::string::npos);
}

// The longest words the settings file takes, and quotes that are not a matching pair, go through.
TEST_F(Step3, AnAccountAtTheLimitsIsTaken) {
    // 1 + 297 + 1 = 299 characters, exactly the limit; it starts with a double quote and ends with
    // a single one, so it is not a matching pair.
    const std::string longest = "\"" + std::string(297, 'p') + "'";
    // Inside the SQL literal the closing apostrophe is written doubled: the text without its last
    // character, then two apostrophes for one, then the closing quote, so the stored password
    // equals longest.
    admin.Exec("CREATE USER 'rm_none'@'localhost' IDENTIFIED BY '" +
               longest.substr(0, longest.size() - 1) + "'''");
    admin.Exec("GRANT ALL ON *.* TO 'rm_none'@'localhost'");
    auto* step3 = SwitchTo<frmStep3>(nullptr);
    Type(step3->editUsername, "rm_none");
    Type(step3->editPassword, longest);
    step3->btnNext->click();
    // gtest streams the message only on failure, so front() is only reached when messages is not
    // empty.
    EXPECT_TRUE(harness.messages.empty()) << harness.MessageTexts().front();
    EXPECT_NE(harness.Find<frmStep4>(), nullptr);
    EXPECT_EQ(Globals().DbPassword, longest);
    EXPECT_EQ(Tables(), kFourTables);
}

class Step4 : public DatabaseSteps {
protected:
    void SetUp() override {
        DatabaseSteps::SetUp();
        // Each Step 4 test first builds the database through Step 3's default Next, which also
        // leaves the root account in the globals.
        auto* step3 = SwitchTo<frmStep3>(nullptr);
        step3->btnNext->click();
        step4 = harness.Find<frmStep4>();
        ASSERT_NE(step4, nullptr);
        // The settings file as it stood before Step 4; refusal tests compare against it to show
        // nothing was written.
        confBefore = ReadFile(Host(SystemConf()));
    }

    void Fill(const std::string& login, const std::string& username, const std::string& password,
              const std::string& password2, const std::string& email) {
        Type(step4->editLogin, login);
        Type(step4->editUsername, username);
        Type(step4->editPassword, password);
        Type(step4->editPassword2, password2);
        Type(step4->editEmail, email);
    }

    // Ordered by id so that rows from repeated Next presses come back in insert order.
    Rows UserRows() {
        return admin.Rows(
            "SELECT login, password, username, useremail, status, allren, alledit, alldel, "
            "allup, allnewf, allcopy, allmove, allrefr, allview, alltext, dbmodify, dbdelete "
            "FROM realmedia.user ORDER BY id");
    }
    static std::vector<std::string> Row(const std::string& login, const std::string& password,
                                        const std::string& username, const std::string& email) {
        // login, password, username, email and status, then twelve "1"s for allren to dbdelete,
        // giving the 17 columns UserRows selects.
        std::vector<std::string> row{login, password, username, email, "Administrator"};
        row.resize(row.size() + 12, "1");
        return row;
    }

    frmStep4* step4 = nullptr;
    std::string confBefore;
};

TEST_F(Step4, NextStoresTheAdministratorAndTheDatabaseKeys) {
    // Step 4 connects with the account kept in the globals; the password here is the empty one
    // Step 3 stored.
    Globals().DbPassword = "";  // as Step 3 kept it
    // The login's outer blanks are trimmed ("o'neil"), while quotes and the backslash in every
    // field are stored as typed.
    Fill("  o'neil  ", "Mr. 'Q' O\"Neil", "pa'ss\\", "pa'ss\\", "o'neil@x.org");
    step4->btnNext->click();
    EXPECT_TRUE(harness.messages.empty());
    ASSERT_NE(harness.Find<frmStep5>(), nullptr);
    EXPECT_EQ(harness.Find<frmStep4>(), nullptr);
    EXPECT_EQ(UserRows(), (Rows{Row("o'neil", "pa'ss\\", "Mr. 'Q' O\"Neil", "o'neil@x.org")}));
    // The conf holds the database name, the Step 3 account and the administrator's e-mail.
    EXPECT_EQ(Conf("database_connectstring"), "DBI:mysql:realmedia");
    EXPECT_EQ(Conf("database_userstring"), "root");
    EXPECT_EQ(Conf("database_passwordstring"), "");
    EXPECT_EQ(Conf("adminmail"), "o'neil@x.org");
    // Keys begin their lines with no blanks around "=".
    EXPECT_TRUE(ConfHasLine("database_userstring=root"));
}

TEST_F(Step4, EmptyPasswordsMatch) {
    Fill("admin", "", "", "", "");
    step4->btnNext->click();
    EXPECT_TRUE(harness.messages.empty());
    EXPECT_EQ(UserRows(), (Rows{Row("admin", "", "", "")}));
    EXPECT_EQ(Conf("adminmail"), "");
}

struct RefusedCase {
    const char* name;
    const char* login;
    const char* password;
    const char* password2;
    const char* message;
    // passwordsEmptied says whether a refusal also clears both password boxes.
    bool passwordsEmptied;
};
void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class Step4Refuses : public Step4, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(Step4Refuses, ShowsTheMessageStoresNothingAndStays) {
    const RefusedCase& c = GetParam();
    Fill(c.login, "user", c.password, c.password2, "mail");
    step4->btnNext->click();
    EXPECT_EQ(harness.MessageTexts(), std::vector<std::string>{c.message});
    ASSERT_EQ(harness.Find<frmStep4>(), step4);
    EXPECT_EQ(Text(step4->editLogin), c.login);
    EXPECT_EQ(Text(step4->editUsername), "user");
    EXPECT_EQ(Text(step4->editEmail), "mail");
    // A password mismatch empties both boxes for retyping; a blank login leaves them as typed.
    EXPECT_EQ(Text(step4->editPassword), c.passwordsEmptied ? "" : c.password);
    EXPECT_EQ(Text(step4->editPassword2), c.passwordsEmptied ? "" : c.password2);
    EXPECT_EQ(UserRows(), Rows{});
    EXPECT_EQ(ReadFile(Host(SystemConf())), confBefore);
}

// The password comparison is case-sensitive and counts a trailing blank, so both pairs are
// refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, Step4Refuses,
    ::testing::Values(RefusedCase{"blank_login", "   ", "p", "p", "Please enter a login name.",
                                  false},
                      RefusedCase{"passwords_differ_in_case", "admin", "Secret", "secret",
                                  "Passwords do not match, please retype the password", true},
                      RefusedCase{"passwords_differ_in_blanks", "admin", "secret", "secret ",
                                  "Passwords do not match, please retype the password", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Step4, EachBoxTakesNoMoreThanItsColumnHolds) {
    // The widths as the table's own definition gives them.
    std::string userTable;
    // If several statements contained the text, the last one would win.
    for (const std::string& statement : RealmediaTableStatements()) {
        if (statement.find("CREATE TABLE user") != std::string::npos)
            userTable = statement;
    }
    const auto width = [&](const std::string& column) {
        // Finds the column name followed by a blank, skips blanks to the type, and returns 65535
        // for TEXT, else the number after the next '('; for a type written X(20) stoi reads 20 and
        // stops at ')'.
        const std::size_t at = userTable.find(column + " ");
        const std::size_t type = userTable.find_first_not_of(' ', at + column.size());
        if (userTable.compare(type, 4, "TEXT") == 0)
            return 65535;
        return std::stoi(userTable.substr(userTable.find('(', type) + 1));
    };
    // Both password boxes are limited by the single password column.
    const std::pair<QLineEdit*, const char*> boxes[] = {{step4->editLogin, "login"},
                                                        {step4->editUsername, "username"},
                                                        {step4->editPassword, "password"},
                                                        {step4->editPassword2, "password"},
                                                        {step4->editEmail, "useremail"}};
    for (const auto& [box, column] : boxes)
        EXPECT_EQ(box->maxLength(), width(column)) << column;

    // Typed one key more than it holds, the e-mail keeps its 20 characters and is stored.
    step4->editEmail->setFocus();
    // Each text is 21 characters, one over the 20 each box holds, so the last key is dropped:
    // ...example.org becomes ...example.or and ..._of_site becomes ..._of_sit.
    QTest::keyClicks(step4->editEmail, "webmaster@example.org");
    QTest::keyClicks(step4->editLogin, "administrator_of_site");
    EXPECT_EQ(Text(step4->editEmail), "webmaster@example.or");
    step4->btnNext->click();
    // messages[0] is only read when the expectation fails, that is when a message exists.
    EXPECT_TRUE(harness.messages.empty()) << harness.messages[0].text;
    EXPECT_EQ(UserRows(), (Rows{Row("administrator_of_sit", "", "", "webmaster@example.or")}));
}

TEST_F(Step4, FailedConnectionInsertsAndWritesNothing) {
    // Step 4 connects with the kept account, so a wrong kept password makes it fail before it
    // inserts or writes anything.
    Globals().DbPassword = "wrong";
    Fill("admin", "u", "p", "p", "e");
    step4->btnNext->click();
    EXPECT_EQ(harness.MessageTexts(), std::vector<std::string>{kConnectFailed});
    EXPECT_EQ(harness.Find<frmStep4>(), step4);
    EXPECT_EQ(UserRows(), Rows{});
    EXPECT_EQ(ReadFile(Host(SystemConf())), confBefore);
}

TEST_F(Step4, NextAgainAfterStep5sBackAddsASecondRow) {
    Fill("admin", "u", "p", "p", "first@x");
    step4->btnNext->click();
    // Step 5's Back opens a new Step 4 with every box empty.
    harness.Find<frmStep5>()->btnBack->click();
    auto* again = harness.Find<frmStep4>();
    ASSERT_NE(again, nullptr);
    for (QLineEdit* box : {again->editLogin, again->editUsername, again->editPassword,
                           again->editPassword2, again->editEmail}) {
        EXPECT_EQ(Text(box), "") << box->objectName().toStdString();
    }
    // Fill types into step4, so it must point at the newly opened window.
    step4 = again;
    Fill("admin", "u", "p", "p", "second@x");
    again->btnNext->click();
    // The second Next inserts a second row instead of replacing the first, while adminmail in the
    // conf takes the latest address.
    EXPECT_EQ(UserRows(),
              (Rows{Row("admin", "p", "u", "first@x"), Row("admin", "p", "u", "second@x")}));
    EXPECT_EQ(Conf("adminmail"), "second@x");
}

TEST_F(Step4, BackRefillsStep3AndItsNextDropsTheAdministrator) {
    Fill("admin", "u", "p", "p", "e");
    step4->btnNext->click();
    ASSERT_EQ(UserRows().size(), 1u);
    harness.Find<frmStep5>()->btnBack->click();
    harness.Find<frmStep4>()->btnBack->click();
    auto* step3 = harness.Find<frmStep3>();
    ASSERT_NE(step3, nullptr);
    EXPECT_EQ(Text(step3->editUsername), "root");
    EXPECT_EQ(Text(step3->editPassword), "");
    // Step 3's Next drops and rebuilds realmedia, so the administrator stored by Step 4 is gone.
    step3->btnNext->click();
    ASSERT_NE(harness.Find<frmStep4>(), nullptr);
    EXPECT_EQ(UserRows(), Rows{});
}

TEST_F(Step4, BackShowsStep3TheKeptAccount) {
    // Back takes Step 3's boxes from the globals, not from what Step 3 last showed.
    Globals().DbUser = "someone";
    Globals().DbPassword = "kept secret";
    step4->btnBack->click();
    auto* step3 = harness.Find<frmStep3>();
    ASSERT_NE(step3, nullptr);
    EXPECT_EQ(Text(step3->editUsername), "someone");
    EXPECT_EQ(Text(step3->editPassword), "kept secret");
    EXPECT_EQ(harness.Find<frmStep4>(), nullptr);
}

}  // namespace
