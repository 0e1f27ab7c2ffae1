/*
 * Checks CreateRealmediaDatabase and InsertAdministrator against a live server, reading results
 * through a separate DbAdmin connection. Each test starts from a realmedia database with an
 * earlier table holding one row. Building must leave exactly four tables in the layout SHOW CREATE
 * TABLE reports, a failed login must leave the earlier database alone, and a refused statement
 * must raise cMysqlError with the server's text. The administrator row must hold its texts as
 * typed with its flags set. Each box text is recorded so failed logins can be counted.
 */
#include "installer/realmedia_db.h"

#include <gtest/gtest.h>
#include <mysqld_error.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/message_box.h"
#include "installer/mysql/cMysql.h"
#include "support/db_admin.h"

using testing_support::DbAdmin;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// Keeps only each box's text; the handler it replaced comes back when it is destroyed.
class MessageLog {
public:
    MessageLog() {
        previous_ =
            SetMessageBoxHandler([this](const MessageBoxRequest& r) { texts.push_back(r.text); });
    }
    ~MessageLog() { SetMessageBoxHandler(previous_); }
    std::vector<std::string> texts;

private:
    MessageBoxHandler previous_;
};

// The server's own account of a table: its CREATE TABLE without the table options.
std::string ShownTable(DbAdmin& admin, const std::string& table) {
    // Row 0, column 1 of SHOW CREATE TABLE is the statement; cutting after the ')' before "
    // ENGINE=" drops the table options. If " ENGINE=" is missing, find gives npos, npos + 1 wraps
    // to 0 and the result is empty.
    std::string shown = admin.Rows("SHOW CREATE TABLE realmedia." + table).at(0).at(1);
    return shown.substr(0, shown.find(") ENGINE=") + 1);
}

// What the server must report for a table with these columns (name, type as the server writes
// it); the first column is the auto-increment key.
std::string Expected(const std::string& table,
                     const std::vector<std::pair<std::string, std::string>>& columns,
                     const std::string& keys) {
    // For table x with columns (id, int(11)) and (a, text) and keys "  PRIMARY KEY (`id`)", this
    // builds a line for `id` with NOT NULL AUTO_INCREMENT, a line for `a` with DEFAULT NULL, then
    // the key line and ")".
    std::string text = "CREATE TABLE `" + table + "` (\n";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        text += "  `" + columns[i].first + "` " + columns[i].second +
                (i == 0 ? " NOT NULL AUTO_INCREMENT" : " DEFAULT NULL") + ",\n";
    }
    return text + keys + "\n)";
}

class RealmediaDb : public ::testing::Test {
protected:
    void SetUp() override {
        // A database from an earlier installation, with a row that must not survive.
        admin.Exec("DROP DATABASE IF EXISTS realmedia");
        admin.Exec("CREATE DATABASE realmedia");
        admin.Exec("CREATE TABLE realmedia.earlier (n int)");
        admin.Exec("INSERT INTO realmedia.earlier VALUES (1)");
    }
    void TearDown() override {
        admin.Exec("DROP DATABASE IF EXISTS realmedia");
        // The accounts the WithoutRights cases create; IF EXISTS lets every other test pass
        // through here without error.
        for (const char* account : {"'rm_none'@'localhost'", "'rm_droponly'@'localhost'"}) {
            admin.Exec(std::string("DROP USER IF EXISTS ") + account);
        }
    }

    DbAdmin admin;
    MessageLog messages;
};

TEST_F(RealmediaDb, BuildsTheFourTablesAfreshAsTheServerReportsThem) {
    ASSERT_TRUE(CreateRealmediaDatabase("root", ""));
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(admin.Rows("SHOW TABLES FROM realmedia"),
              (Rows{{"active_connection"}, {"live_connection"}, {"realmediadatabase"}, {"user"}}));

    EXPECT_EQ(ShownTable(admin, "realmediadatabase"), Expected("realmediadatabase",
                                                               {{"rcode", "int(11)"},
                                                                {"rtitle", "text"},
                                                                {"rAuthor", "text"},
                                                                {"rCopyright", "text"},
                                                                {"rDescription", "text"},
                                                                {"rplayback", "text"},
                                                                {"rlocation", "text"},
                                                                {"rfilename", "text"},
                                                                {"rSubject", "text"},
                                                                {"rExtraField1", "text"}},
                                                               "  PRIMARY KEY (`rcode`)"));
    // The twelve permission columns share this one type.
    const std::string flag = "char(1)";
    EXPECT_EQ(ShownTable(admin, "user"),
              Expected("user",
                       {{"id", "int(11)"},
                        {"login", "varchar(20)"},
                        {"password", "text"},
                        {"retype", "text"},
                        {"username", "text"},
                        {"company", "text"},
                        {"add1", "text"},
                        {"add2", "text"},
                        {"postcode", "varchar(10)"},
                        {"city", "varchar(20)"},
                        {"state", "varchar(20)"},
                        {"useremail", "varchar(20)"},
                        {"alledit", flag},
                        {"alldel", flag},
                        {"allup", flag},
                        {"allnewf", flag},
                        {"allcopy", flag},
                        {"allmove", flag},
                        {"allrefr", flag},
                        {"allren", flag},
                        {"allview", flag},
                        {"alltext", flag},
                        {"dbmodify", flag},
                        {"dbdelete", flag},
                        {"nirc", "varchar(14)"},
                        {"gender", "varchar(8)"},
                        {"occupation", "text"},
                        {"answer", "text"},
                        {"question", "text"},
                        {"contact1", "varchar(20)"},
                        {"contact2", "varchar(20)"},
                        {"newpassword", "varchar(20)"},
                        {"status", "varchar(20)"},
                        {"date", "int(2)"},
                        {"month", "varchar(20)"},
                        {"year", "int(4)"},
                        {"directory", "text"},
                        {"lastlogin", "text"},
                        {"cookies", "text"}},
                       "  PRIMARY KEY (`id`),\n  KEY `login` (`login`)"));
    EXPECT_EQ(ShownTable(admin, "active_connection"),
              Expected("active_connection",
                       {{"cid", "int(11)"}, {"cpath", "text"}, {"ccount", "int(11)"}},
                       "  PRIMARY KEY (`cid`)"));
    EXPECT_EQ(ShownTable(admin, "live_connection"),
              Expected("live_connection", {{"cid", "int(11)"}, {"cpath", "text"}},
                       "  PRIMARY KEY (`cid`)"));
    // The user table starts empty; the administrator row comes from a separate call.
    EXPECT_EQ(admin.Scalar("SELECT COUNT(*) FROM realmedia.user"), "0");
}

TEST_F(RealmediaDb, WrongPasswordLeavesTheDatabaseAlone) {
    // The failed login shows its one box and answers false before anything is dropped, so the
    // earlier row is still there.
    EXPECT_FALSE(CreateRealmediaDatabase("root", "wrong"));
    EXPECT_EQ(messages.texts,
              std::vector<std::string>{
                  "Setup cannot communicate with MySQL server with the given login and password!"});
    EXPECT_EQ(admin.Scalar("SELECT n FROM realmedia.earlier"), "1");
}

struct RightsCase {
    const char* name;
    const char* grant;  // empty: no rights at all
    bool databaseLeft;  // the earlier database still there afterwards
};
void PrintTo(const RightsCase& c, std::ostream* os) {
    *os << c.name;
}

class WithoutRights : public RealmediaDb, public ::testing::WithParamInterface<RightsCase> {};

// The first statement the server refuses raises with its own text; what was done before stays
// done and nothing after it is tried.
TEST_P(WithoutRights, TheFirstRefusedStatementRaisesWithTheServersText) {
    // Each case creates its account here; TearDown removes it.
    const std::string account = std::string("'") + GetParam().name + "'@'localhost'";
    admin.Exec("CREATE USER " + account);
    if (*GetParam().grant)
        admin.Exec(std::string(GetParam().grant) + " TO " + account);
    try {
        CreateRealmediaDatabase(GetParam().name, "");
        FAIL() << "no error raised";
    } catch (const cMysqlError& e) {
        EXPECT_EQ(e.number(), 1044);
        EXPECT_EQ(e.source(), "cMysql::query");
        EXPECT_EQ(e.description(), "Access denied for user '" + std::string(GetParam().name) +
                                       "'@'localhost' to database 'realmedia'");
    }
    // rm_none is refused at once and the earlier database stays; rm_droponly may drop it and is
    // then refused on the next statement, so the database is gone.
    EXPECT_EQ(admin.DatabaseExists("realmedia"), GetParam().databaseLeft);
}

INSTANTIATE_TEST_SUITE_P(Accounts, WithoutRights,
                         ::testing::Values(RightsCase{"rm_none", "", true},
                                           RightsCase{"rm_droponly", "GRANT DROP ON realmedia.*",
                                                      false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct AdminCase {
    const char* name;
    AdministratorAccount account;
};
void PrintTo(const AdminCase& c, std::ostream* os) {
    *os << c.name;
}

class Administrator : public RealmediaDb, public ::testing::WithParamInterface<AdminCase> {
protected:
    void SetUp() override {
        RealmediaDb::SetUp();
        // Building as root first gives each Administrator test an empty user table.
        ASSERT_TRUE(CreateRealmediaDatabase("root", ""));
    }
};

TEST_P(Administrator, RowHoldsTheTextsAsTypedAndTheTwelveFlags) {
    const AdministratorAccount& a = GetParam().account;
    ASSERT_TRUE(InsertAdministrator("root", "", a));
    // id 1 because the table is new; the twelve flags read 1, status reads Administrator, and the
    // columns the insert leaves out hold NULL.
    EXPECT_EQ(admin.Rows("SELECT id, login, password, username, useremail, status, allren, "
                         "alledit, alldel, allup, allnewf, allcopy, allmove, allrefr, allview, "
                         "alltext, dbmodify, dbdelete, retype, company, date, cookies "
                         "FROM realmedia.user"),
              (Rows{{"1",    a.login, a.password, a.username, a.email, "Administrator",
                     "1",    "1",     "1",        "1",        "1",     "1",
                     "1",    "1",     "1",        "1",        "1",     "1",
                     "NULL", "NULL",  "NULL",     "NULL"}}));
}

// Quotes, backslashes and text shaped like SQL must land in the row unchanged; 20 characters fill
// the varchar(20) login and email columns exactly.
INSTANTIATE_TEST_SUITE_P(
    Accounts, Administrator,
    ::testing::Values(AdminCase{"plain", {"admin", "Secret", "The Admin", "admin@example.org"}},
                      AdminCase{"empty_texts", {"admin", "", "", ""}},
                      AdminCase{"quotes_everywhere",
                                {"o'neil", "pa'ss\"word\\", "Mr. 'Quote' O\"Neil", "o'neil@x.org"}},
                      AdminCase{"statement_text_stays_text",
                                {"x', 'y'); DROP TABLE", "'); --", "\\'", "a@b'c"}},
                      AdminCase{"widest_login_and_email",
                                {std::string(20, 'l'), "p", "u", std::string(20, 'e')}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Administrator, ASecondInsertAddsASecondRowWithTheSameLogin) {
    const AdministratorAccount a{"admin", "p", "u", "e"};
    ASSERT_TRUE(InsertAdministrator("root", "", a));
    ASSERT_TRUE(InsertAdministrator("root", "", a));
    // The login column has a plain key, not a unique one, so a second row with the same login is
    // accepted with id 2.
    EXPECT_EQ(admin.Rows("SELECT id, login FROM realmedia.user ORDER BY id"),
              (Rows{{"1", "admin"}, {"2", "admin"}}));
}

TEST_F(Administrator, FailedConnectionInsertsNothing) {
    // A failed login shows one box and inserts nothing.
    EXPECT_FALSE(InsertAdministrator("root", "wrong", {"admin", "p", "u", "e"}));
    EXPECT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(admin.Scalar("SELECT COUNT(*) FROM realmedia.user"), "0");
}

TEST_F(Administrator, RefusedStatementRaises) {
    // A login wider than its column is refused by the server rather than cut.
    try {
        InsertAdministrator("root", "", {std::string(21, 'l'), "p", "u", "e"});
        FAIL() << "no error raised";
    } catch (const cMysqlError& e) {
        EXPECT_EQ(e.source(), "cMysql::query");
        EXPECT_EQ(e.description(), "Data too long for column 'login' at row 1");
    }
    // The refused insert leaves the table empty.
    EXPECT_EQ(admin.Scalar("SELECT COUNT(*) FROM realmedia.user"), "0");
}

// Another session holds the user table (SELECT ... FOR UPDATE) past the press's time: the server
// gives the insert up before the press's time is out, the press raises with the server's answer,
// and no row appears once the other session lets go.
TEST_F(Administrator, ATableHeldPastThePressesTimeGetsNoRowAfterwards) {
    // The time a press is allowed, in seconds; the test waits it out, plus one second, before
    // letting go of the lock.
    constexpr double kPress = 30.0;
    DbAdmin holder;
    // The open transaction with SELECT ... FOR UPDATE keeps the user table locked until ROLLBACK.
    holder.Exec("BEGIN");
    holder.Rows("SELECT * FROM realmedia.user FOR UPDATE");
    const auto start = std::chrono::steady_clock::now();
    std::int32_t error = 0;
    try {
        InsertAdministrator("root", "", {"admin", "p", "u", "e"});
        ADD_FAILURE() << "no error raised";
    } catch (const cMysqlError& e) {
        error = e.number();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Holding the lock past the press's time before ROLLBACK shows the insert was given up, not
    // merely delayed.
    std::this_thread::sleep_until(start + std::chrono::duration<double>(kPress + 1));
    holder.Exec("ROLLBACK");
    // Lets any statement still running in realmedia finish before the rows are counted.
    admin.WaitUntilQuiet("realmedia");

    // Either the statement's time limit or the lock wait's limit may end the insert first.
    EXPECT_TRUE(error == ER_STATEMENT_TIMEOUT || error == ER_LOCK_WAIT_TIMEOUT) << error;
    // Five seconds of slack above the press's time.
    EXPECT_LT(seconds, kPress + 5);
    EXPECT_EQ(admin.Scalar("SELECT COUNT(*) FROM realmedia.user"), "0");
}

}  // namespace
