/*
 * Exercises cMysql against a live MySQL server: connecting through real_connect and connect,
 * raising cMysqlError with the server's number and the calling member as its source, and turning
 * results into Recordset objects whose values come back as text. The fixture gives each test a
 * database of its own, created in SetUp and dropped in TearDown through a separate DbAdmin
 * connection. MessageLog records the message boxes shown while it lives, so tests can count them.
 * A replacement mysql_init placed ahead of the client library's lets one test make initialization
 * fail. Parameterised suites run one check over several members or several SQL expressions.
 */
#include "installer/mysql/cMysql.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <mysql.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/message_box.h"
#include "support/db_admin.h"

// The client library cannot be made to fail mysql_init on demand; this test binary puts its own
// mysql_init in front of the library's and passes every call through unless told to fail.
namespace {
// Read on every call to mysql_init; only FailedInitRaises512 sets it, and it sets it back
// afterwards so later constructions reach the library's mysql_init again.
bool g_failInit = false;
}
extern "C" MYSQL* STDCALL mysql_init(MYSQL* mysql) {
    if (g_failInit)
        return nullptr;
    using Init = MYSQL* (*)(MYSQL*);
    // RTLD_NEXT finds the next definition of mysql_init after this one, the client library's;
    // being static, the lookup happens once, on the first call that is not made to fail.
    static const auto real = reinterpret_cast<Init>(dlsym(RTLD_NEXT, "mysql_init"));
    return real(mysql);
}

namespace {

// The text of the box real_connect shows when it cannot connect; tests compare box texts against
// it.
constexpr const char* kConnectFailed =
    "Setup cannot communicate with MySQL server with the given login and password!";

// Records every message box instead of showing it.
class MessageLog {
public:
    // Setting the program title first gives the recorded boxes the caption "install" that the
    // tests check.
    MessageLog() {
        SetProgramTitle("install");
        // The handler it replaces is kept and put back by the destructor; the lambda captures
        // this, so the log must outlive every box shown while its handler is installed.
        previous_ =
            SetMessageBoxHandler([this](const MessageBoxRequest& r) { boxes.push_back(r); });
    }
    ~MessageLog() { SetMessageBoxHandler(previous_); }
    std::vector<MessageBoxRequest> boxes;

private:
    MessageBoxHandler previous_;
};

using testing_support::DbAdmin;

// Each test works in a database of its own, so tests running side by side do not meet.
class CMysqlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Database names have at most 64 characters; the end of a test's name tells it apart.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The last 40 characters plus the 3-character "cm_" prefix give at most 43, inside the 64
        // allowed; a 58-character test name, for example, loses its first 18 characters.
        if (name.size() > 40)
            name = name.substr(name.size() - 40);
        dbName = "cm_" + name;
        // Parameterised test names contain '/', which an unquoted database name cannot hold, so
        // every character that is not a letter or digit becomes '_'.
        for (char& c : dbName) {
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        }
        // Dropping first clears a database left by an earlier run that stopped before TearDown.
        admin.Exec("DROP DATABASE IF EXISTS " + dbName);
        admin.Exec("CREATE DATABASE " + dbName);
    }
    void TearDown() override { admin.Exec("DROP DATABASE IF EXISTS " + dbName); }

    // A cMysql connected as root to the test's database.
    std::unique_ptr<cMysql> Connected() {
        auto db = std::make_unique<cMysql>();
        // EXPECT and not ASSERT, because an ASSERT cannot be used in a function that returns a
        // value; on failure the test goes on with an unconnected object.
        EXPECT_TRUE(db->real_connect("localhost", "root", "", dbName, 3306, "", 0));
        return db;
    }

    // Members are built in this order, so the admin connection and the message log both exist
    // before SetUp runs.
    DbAdmin admin;
    MessageLog messages;
    std::string dbName;
};

// Polls the server's process list up to 100 times, 20 ms apart (about two seconds in all), because
// a closed or killed connection may still be listed just after the call returns; false if it never
// leaves.
bool ThreadGone(DbAdmin& admin, std::int32_t id) {
    for (int i = 0; i < 100; ++i) {
        if (admin.Scalar("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = " +
                         std::to_string(id)) == "0") {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST_F(CMysqlTest, DefaultConnectionLeavesTheDefaultsInTheProperties) {
    cMysql db;
    // Every argument has its default value here, and the properties read the same as before the
    // call; the port argument 3306 is not stored, so Port() reads 0.
    ASSERT_TRUE(db.real_connect("localhost", "root", "", "", 3306, "", 0));
    EXPECT_TRUE(messages.boxes.empty());
    EXPECT_EQ(db.host(), "localhost");
    EXPECT_EQ(db.user(), "root");
    EXPECT_EQ(db.Password(), "");
    EXPECT_EQ(db.DB(), "");
    EXPECT_EQ(db.Port(), 0);
    EXPECT_EQ(db.ClientFlags(), 0);
    EXPECT_EQ(db.Unix_Socket(), "");

    // CURRENT_USER() gives the account the server matched, and DATABASE() shows no database was
    // selected.
    auto rs = db.query("SELECT CURRENT_USER(), DATABASE()");
    ASSERT_NE(rs, nullptr);
    rs->MoveFirst();
    EXPECT_EQ(rs->Value(std::size_t{0}), "root@localhost");
    EXPECT_EQ(rs->Value(std::size_t{1}), "");  // no current database: NULL reads as empty
}

TEST_F(CMysqlTest, WrongPasswordShowsOneMessageAndAnswersFalse) {
    const std::string secret = "wrong-secret";
    auto db = std::make_unique<cMysql>();
    bool connected = true;
    // EXPECT_NO_THROW shows that a failed real_connect answers false and does not raise.
    EXPECT_NO_THROW(connected = db->real_connect("localhost", "root", secret, dbName, 3306, "", 0));
    EXPECT_FALSE(connected);
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text, kConnectFailed);
    EXPECT_EQ(messages.boxes[0].caption, "install");
    EXPECT_EQ(messages.boxes[0].icon, MessageIcon::None);
    // The box must not echo the password that was given.
    EXPECT_EQ(messages.boxes[0].text.find(secret), std::string::npos);
    // What was given stays stored, and the object keeps reporting the library's errors.
    EXPECT_EQ(db->Password(), secret);
    EXPECT_EQ(db->DB(), dbName);
    EXPECT_EQ(db->err_no(), 1045);
    // A query on an object whose connection failed raises rather than reaching a server.
    EXPECT_THROW(db->query("SELECT 1"), cMysqlError);
    db.reset();
}

TEST_F(CMysqlTest, PortArgumentIsUsedAndOnlyANonDefaultOneIsStored) {
    // Over TCP the port decides where the connection goes.
    cMysql viaDefault;
    viaDefault.set_Port(ORVANE_TEST_DB_PORT);
    // Over TCP the argument 3306 wins over the port property, so this attempt goes to 3306 and
    // fails with one box, and the property keeps the test server's port.
    EXPECT_FALSE(viaDefault.real_connect("127.0.0.1", "root", "", "", 3306, "", 0));
    EXPECT_EQ(viaDefault.Port(), ORVANE_TEST_DB_PORT);
    EXPECT_EQ(messages.boxes.size(), 1u);

    cMysql viaTestPort;
    // The property 3307 is replaced: the argument differs from the default, so after connecting
    // Port() holds the argument.
    viaTestPort.set_Port(3307);
    ASSERT_TRUE(viaTestPort.real_connect("127.0.0.1", "root", "", "", ORVANE_TEST_DB_PORT, "", 0));
    EXPECT_EQ(viaTestPort.Port(), ORVANE_TEST_DB_PORT);
}

TEST_F(CMysqlTest, EmptyHostArgumentUsesTheHostProperty) {
    cMysql db;
    db.set_host("127.0.0.1");
    ASSERT_TRUE(db.real_connect("", "root", "", "", ORVANE_TEST_DB_PORT, "", 0));
    EXPECT_EQ(db.host(), "127.0.0.1");
    EXPECT_NE(db.get_host_info().find("TCP/IP"), std::string::npos) << db.get_host_info();
}

TEST_F(CMysqlTest, ConnectUsesThePropertiesAndRaisesOnFailure) {
    cMysql db;
    db.set_user("root");
    // The empty user argument falls back to the user property.
    db.connect("localhost", "", "");
    EXPECT_EQ(db.user(), "root");
    EXPECT_EQ(db.host(), "localhost");

    cMysql refused;
    try {
        // Unlike real_connect, connect raises on failure and shows no box; the description must
        // not contain the password.
        refused.connect("localhost", "root", "wrong");
        FAIL() << "connect with a wrong password did not raise";
    } catch (const cMysqlError& e) {
        EXPECT_EQ(e.number(), 1045);
        EXPECT_EQ(e.source(), "cMysql::connect");
        EXPECT_EQ(e.description().find("wrong"), std::string::npos);
    }
    EXPECT_TRUE(messages.boxes.empty());
}

TEST_F(CMysqlTest, StatementWithoutRowsKeepsTheCurrentResult) {
    auto db = Connected();
    ASSERT_NE(db->query("SELECT 'a' AS one, 'b' AS two UNION ALL SELECT 'c', 'd'"), nullptr);
    // Statements that return no rows answer nullptr and leave the earlier SELECT's result current,
    // so num_fields and num_rows still describe its two columns and two rows until free_result.
    EXPECT_EQ(db->query("CREATE TABLE t (n int)"), nullptr);
    EXPECT_EQ(db->query("INSERT INTO t VALUES (1)"), nullptr);
    EXPECT_EQ(db->num_fields(), 2);
    EXPECT_EQ(db->num_rows(), 2);
    EXPECT_TRUE(db->eof());
    db->free_result();
    EXPECT_EQ(db->num_fields(), 0);
    EXPECT_EQ(db->num_rows(), 0);
}

// One member call that must raise, the error number it must carry and the source it must name.
struct RaiseCase {
    const char* name;
    std::int32_t number;
    const char* source;
    void (*call)(cMysql&);
};
// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const RaiseCase& c, std::ostream* os) {
    *os << c.name;
}

class CMysqlRaises : public CMysqlTest, public ::testing::WithParamInterface<RaiseCase> {};

TEST_P(CMysqlRaises, WithTheServersNumberTheSourceAndTheTrimmedText) {
    auto db = Connected();
    db->query("CREATE TABLE t (n int)");
    try {
        GetParam().call(*db);
        FAIL() << "no error raised";
    } catch (const cMysqlError& e) {
        EXPECT_EQ(e.number(), GetParam().number);
        EXPECT_EQ(e.source(), GetParam().source);
        // The description equals err_description and is unchanged by CStringToText, so it is
        // already in the form that function produces.
        EXPECT_EQ(e.description(), db->err_description());
        EXPECT_EQ(e.description(), CStringToText(e.description().c_str()));
        // Only the info case expects number 0, and its text may then be empty.
        if (GetParam().number != 0) {
            EXPECT_FALSE(e.description().empty());
        }
    }
    // The object stays usable.
    EXPECT_NO_THROW(db->ping());
}

// Each case reaches its error through one member: a misspelt keyword, an unknown table, a query
// cut to its first 9 characters ("SELECT * ", which names no table), an unknown or already
// existing database, a kill of a thread id assumed not to exist, and info after a SELECT.
INSTANTIATE_TEST_SUITE_P(
    Members, CMysqlRaises,
    ::testing::Values(RaiseCase{"query", 1064, "cMysql::query",
                                [](cMysql& db) { db.query("SELEC 1"); }},
                      RaiseCase{"query_unknown_table", 1146, "cMysql::query",
                                [](cMysql& db) { db.query("SELECT * FROM nosuch"); }},
                      RaiseCase{"real_query_cut", 1096, "cMysql::real_query",
                                [](cMysql& db) { db.real_query("SELECT * FROM t", 9); }},
                      RaiseCase{"select_db", 1049, "cMysql::select_db",
                                [](cMysql& db) { db.select_db("cmysql_nosuch"); }},
                      RaiseCase{"create_db_existing", 1007, "cMysql::create_db",
                                [](cMysql& db) { db.create_db("mysql"); }},
                      RaiseCase{"drop_db_missing", 1008, "cMysql::drop_db",
                                [](cMysql& db) { db.drop_db("cmysql_nosuch"); }},
                      RaiseCase{"kill", 1094, "cMysql::kill", [](cMysql& db) { db.Kill(999999); }},
                      RaiseCase{"info", 0, "cMysql::info",
                                [](cMysql& db) {
                                    // A SELECT leaves no info text, so info raises with number 0.
                                    db.query("SELECT 1");
                                    db.info();
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CMysqlTest, CreateAndDropDatabaseByName) {
    auto db = Connected();
    // Deriving the name from the test's own database keeps it apart from other tests running at
    // the same time.
    const std::string name = dbName + "_x";
    db->create_db(name);
    // Creation and removal are checked through the admin connection's view of information_schema,
    // not through cMysql.
    EXPECT_EQ(admin.Scalar("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME='" +
                           name + "'"),
              "1");
    try {
        db->create_db(name);
        FAIL() << "creating an existing database did not raise";
    } catch (const cMysqlError& e) {
        EXPECT_EQ(e.number(), 1007);
        EXPECT_EQ(e.source(), "cMysql::create_db");
    }
    db->drop_db(name);
    EXPECT_EQ(admin.Scalar("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME='" +
                           name + "'"),
              "0");
}

TEST_F(CMysqlTest, EmptyResultDeclaresEveryFieldAsText) {
    admin.Exec("CREATE TABLE " + dbName + ".t (id int, login varchar(20), note TEXT, d DATE)");
    auto db = Connected();
    // WHERE 0 gives the columns and no rows; whatever the column type, each field is declared
    // adBSTR with unspecified attributes.
    auto rs = db->query("SELECT id, login, note, d FROM t WHERE 0");
    ASSERT_NE(rs, nullptr);
    ASSERT_EQ(rs->FieldCount(), 4u);
    const char* names[] = {"id", "login", "note", "d"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rs->FieldAt(i).name, names[i]);
        EXPECT_EQ(rs->FieldAt(i).type, adBSTR);
        EXPECT_EQ(rs->FieldAt(i).attributes, adFldUnspecified);
    }
    // definedSize follows the server's column length: 11 for int, and at least the 20 of
    // varchar(20), since its byte length may grow with the character set.
    EXPECT_EQ(rs->FieldAt(0).definedSize, 11);
    EXPECT_GE(rs->FieldAt(1).definedSize, 20);
    EXPECT_EQ(rs->RecordCount(), 0u);
    EXPECT_TRUE(rs->IsEof());
    EXPECT_EQ(rs->PendingCount(), 0u);
}

// One SQL expression and the text its value must read as.
struct ValueCase {
    const char* name;
    const char* expression;
    const char* expected;
};
void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.name;
}

class CMysqlValues : public CMysqlTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(CMysqlValues, ComeBackAsText) {
    auto db = Connected();
    // The expression is selected under the alias v so that Value can find it by name.
    auto rs = db->query(std::string("SELECT ") + GetParam().expression + " AS v");
    ASSERT_NE(rs, nullptr);
    ASSERT_EQ(rs->RecordCount(), 1u);
    rs->MoveFirst();
    EXPECT_EQ(rs->Value("v"), GetParam().expected);
}

// Spaces are trimmed from both ends while inner ones stay, a leading tab and a trailing line end
// stay, NULL and '' both read as empty, a value stops at its first NUL, and numbers and dates come
// back in the server's text form.
INSTANTIATE_TEST_SUITE_P(
    Cases, CMysqlValues,
    ::testing::Values(ValueCase{"blanks_at_both_ends", "'  a  b  '", "a  b"},
                      ValueCase{"only_blanks", "'   '", ""},
                      ValueCase{"tabs_and_line_ends_stay", "'\\t x\\n'", "\t x\n"},
                      ValueCase{"one_character", "'x'", "x"}, ValueCase{"null", "NULL", ""},
                      ValueCase{"empty", "''", ""},
                      ValueCase{"up_to_the_first_nul", "'ab\\0cd'", "ab"},
                      ValueCase{"number", "-42", "-42"},
                      ValueCase{"date", "DATE('2001-02-03')", "2001-02-03"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CMysqlTest, RecordsetHoldsEveryRowInOrderAndRestsOnTheLast) {
    admin.Exec("CREATE TABLE " + dbName + ".t (id int auto_increment primary key, name TEXT)");
    admin.Exec("INSERT INTO " + dbName + ".t (name) VALUES (' one'), ('two '), (NULL)");
    auto db = Connected();
    auto rs = db->query("SELECT id, name FROM t ORDER BY id");
    ASSERT_NE(rs, nullptr);
    // After query the recordset rests on its last row, so before MoveFirst the id reads 3.
    EXPECT_EQ(rs->Value("id"), "3");
    rs->MoveFirst();
    std::vector<std::string> names;
    for (; !rs->IsEof(); rs->MoveNext())
        names.push_back(rs->Value(std::size_t{1}));
    EXPECT_EQ(names, (std::vector<std::string>{"one", "two", ""}));
    EXPECT_EQ(db->num_rows(), 3);
}

TEST_F(CMysqlTest, CountsAndInformation) {
    auto db = Connected();
    db->query("CREATE TABLE t (id int auto_increment primary key, n int)");
    db->query("INSERT INTO t (n) VALUES (1), (2), (3)");
    EXPECT_EQ(db->affected_rows(), 3);
    EXPECT_EQ(db->Insert_ID(), 1);  // the first value of a multi-row insert
    EXPECT_EQ(db->info(), "Records: 3  Duplicates: 0  Warnings: 0");
    EXPECT_THROW(db->query("INSERT INTO nosuch VALUES (1)"), cMysqlError);
    // A failed statement makes affected_rows read -1.
    EXPECT_EQ(db->affected_rows(), -1);
    // CountTo32 turns the library's all-ones count into -1 and keeps only the low 32 bits of a
    // larger count, so 0x100000005 gives 5.
    EXPECT_EQ(CountTo32(0xFFFFFFFFFFFFFFFFull), -1);
    EXPECT_EQ(CountTo32(0x100000005ull), 5);
}

TEST_F(CMysqlTest, EscapedTextStandsBetweenQuotesAsTyped) {
    auto db = Connected();
    db->query("CREATE TABLE t (v TEXT)");
    // The text holds a single quote, double quotes, a backslash, a comment marker and an embedded
    // NUL; typed.size() counts the NUL and the tail, so the escape is driven by length.
    const std::string typed = std::string("it's \"a\" back\\slash; -- x") + '\0' + "tail";
    std::string escaped;
    db->escape_string(escaped, typed, static_cast<std::int32_t>(typed.size()));
    const std::string insert = "INSERT INTO t VALUES ('" + escaped + "')";
    // real_query sends only the first insert.size() characters, so the appended "garbage" never
    // reaches the server.
    db->real_query(insert + "garbage", static_cast<std::int32_t>(insert.size()));
    EXPECT_EQ(admin.Scalar("SELECT v FROM " + dbName + ".t"), typed);  // NUL and tail included

    // The length 2 takes only "'x", and the escape turns its quote into \'.
    db->escape_string(escaped, "'x'", 2);
    EXPECT_EQ(escaped, "\\'x");
}

TEST_F(CMysqlTest, ListMembers) {
    admin.Exec("CREATE TABLE " + dbName + ".tbl_a (id int, name varchar(7))");
    admin.Exec("CREATE TABLE " + dbName + ".tbl_b (id int)");
    admin.Exec("CREATE TABLE " + dbName + ".other (id int)");
    auto db = Connected();

    // list_dbs filters database names by a pattern; the test's own name finds its one database.
    auto dbs = db->list_dbs(dbName);
    ASSERT_NE(dbs, nullptr);
    ASSERT_EQ(dbs->RecordCount(), 1u);
    dbs->MoveFirst();
    EXPECT_EQ(dbs->Value(std::size_t{0}), dbName);

    // tbl% leaves out "other"; the list's order is not relied on, hence the sort.
    auto tables = db->list_tables("tbl%");
    ASSERT_NE(tables, nullptr);
    std::vector<std::string> names;
    for (tables->MoveFirst(); !tables->IsEof(); tables->MoveNext()) {
        names.push_back(tables->Value(std::size_t{0}));
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"tbl_a", "tbl_b"}));
    // num_rows now describes the table list, the most recent result.
    EXPECT_EQ(db->num_rows(), 2);

    // An empty pattern lists each column of tbl_a as a field of a result with no rows.
    auto fields = db->list_fields("tbl_a", "");
    ASSERT_NE(fields, nullptr);
    ASSERT_EQ(fields->FieldCount(), 2u);
    EXPECT_EQ(fields->FieldAt(1).name, "name");
    EXPECT_EQ(fields->RecordCount(), 0u);

    auto processes = db->list_processes();
    ASSERT_NE(processes, nullptr);
    EXPECT_GE(processes->RecordCount(), 1u);
    EXPECT_EQ(processes->FieldAt(0).name, "Id");

    // Without a current database there is no table list: none, and nothing raised.
    cMysql noDb;
    ASSERT_TRUE(noDb.real_connect("localhost", "root", "", "", 3306, "", 0));
    ASSERT_NE(noDb.query("SELECT 1"), nullptr);
    EXPECT_EQ(noDb.list_tables(""), nullptr);
    EXPECT_EQ(noDb.num_fields(), 1);  // the earlier result stays current
}

// Texts travel in the system's 8-bit code page (0xE9 is "é"): stored as that character in a
// latin1 and in a utf8mb4 column, and read back as the same byte.
TEST_F(CMysqlTest, EightBitTextIsStoredAsTheSameCharacter) {
    auto db = Connected();
    db->query("CREATE TABLE t (l TEXT CHARACTER SET latin1, u TEXT CHARACTER SET utf8mb4)");
    // \xE9 is sent as one byte; the expected hex shows latin1 keeping E9 and utf8mb4 storing C3A9.
    db->query("INSERT INTO t VALUES ('caf\xE9', 'caf\xE9')");
    EXPECT_EQ(admin.Rows("SELECT HEX(l), HEX(u) FROM " + dbName + ".t"),
              (std::vector<std::vector<std::string>>{{"636166E9", "636166C3A9"}}));
    auto rows = db->query("SELECT l, u FROM t");
    ASSERT_NE(rows, nullptr);
    rows->MoveFirst();
    // Both columns read back as the single byte E9, so the text is converted on the way in and
    // again on the way out.
    EXPECT_EQ(rows->Value(std::size_t{0}), "caf\xE9");
    EXPECT_EQ(rows->Value(std::size_t{1}), "caf\xE9");
}

// A quote in a pattern is part of the pattern: the list gives the names that match it.
TEST_F(CMysqlTest, ListPatternsWithAQuoteListWhatMatches) {
    // A second database whose name ends in a quote followed by q.
    const std::string quotedDb = dbName + "'q";
    admin.Exec("CREATE DATABASE `" + quotedDb + "`");
    admin.Exec("CREATE TABLE " + dbName + ".`it's` (id int)");
    admin.Exec("CREATE TABLE " + dbName + ".`its` (id int)");
    auto db = Connected();

    // The pattern is the test's name, a quote and %, so the quoted database matches; it is dropped
    // right after the list is taken and before any ASSERT can stop the test and leave it behind.
    auto dbs = db->list_dbs(dbName + "'%");
    admin.Exec("DROP DATABASE `" + quotedDb + "`");
    ASSERT_NE(dbs, nullptr);
    ASSERT_EQ(dbs->RecordCount(), 1u);
    dbs->MoveFirst();
    EXPECT_EQ(dbs->Value(std::size_t{0}), quotedDb);

    // The pattern it'% matches "it's" but not "its".
    auto tables = db->list_tables("it'%");
    ASSERT_NE(tables, nullptr);
    ASSERT_EQ(tables->RecordCount(), 1u);
    tables->MoveFirst();
    EXPECT_EQ(tables->Value(std::size_t{0}), "it's");
}

TEST_F(CMysqlTest, ServerInformation) {
    auto db = Connected();
    EXPECT_FALSE(db->get_client_info().empty());
    EXPECT_FALSE(db->get_server_info().empty());
    EXPECT_EQ(db->get_proto_info(), "10");
    EXPECT_NE(db->stat().find("Uptime"), std::string::npos);
    EXPECT_GT(db->thread_id(), 0);
    EXPECT_NO_THROW(db->ping());
    EXPECT_NO_THROW(db->Refresh(REFRESH_TABLES));
    EXPECT_NO_THROW(db->select_db("mysql"));
    // The database named in real_connect stays in DB() after select_db changes the current
    // database.
    EXPECT_EQ(db->DB(), dbName);  // select_db does not touch the properties
    // Only required not to raise.
    db->debug_push("");
    EXPECT_GE(db->thread_safe(), 0);
}

// Each listed member must raise cMysqlError naming itself when no connection was ever made;
// ADD_FAILURE, not FAIL, so the loop goes on to check every member.
TEST_F(CMysqlTest, MembersBeforeAConnectionRaiseWithTheirSource) {
    cMysql db;
    for (auto [source, call] : std::vector<std::pair<std::string, void (*)(cMysql&)>>{
             {"cMysql::ping", [](cMysql& d) { d.ping(); }},
             {"cMysql::stat", [](cMysql& d) { d.stat(); }},
             {"cMysql::thread_id", [](cMysql& d) { d.thread_id(); }},
             {"cMysql::query", [](cMysql& d) { d.query("SELECT 1"); }}}) {
        try {
            call(db);
            ADD_FAILURE() << source << " did not raise";
        } catch (const cMysqlError& e) {
            EXPECT_EQ(e.source(), source);
        }
    }
}

TEST_F(CMysqlTest, KillEndsAnotherConnection) {
    auto victim = Connected();
    const std::int32_t id = victim->thread_id();
    auto db = Connected();
    // Kill is sent from a second connection; ThreadGone then waits until the server has removed
    // the victim's thread.
    db->Kill(id);
    EXPECT_TRUE(ThreadGone(admin, id));
}

TEST_F(CMysqlTest, ShutdownWithoutTheRightRaises) {
    // A fresh account named from the first 20 characters of the database name, with no rights
    // granted.
    const std::string account = "'" + dbName.substr(0, 20) + "'@'localhost'";
    // Dropping first clears an account left by an interrupted run.
    admin.Exec("DROP USER IF EXISTS " + account);
    admin.Exec("CREATE USER " + account);
    cMysql db;
    ASSERT_TRUE(db.real_connect("localhost", dbName.substr(0, 20), "", "", 3306, "", 0));
    try {
        db.shutdown();
        ADD_FAILURE() << "shutdown without the right did not raise";
    } catch (const cMysqlError& e) {
        EXPECT_EQ(e.number(), 1227);
        EXPECT_EQ(e.source(), "cMysql::shutdown");
    }
    // If the ASSERT on connecting fails, the account stays until the next run's DROP USER IF
    // EXISTS.
    admin.Exec("DROP USER " + account);
}

TEST(ReleaseAndInit, FailedInitRaises512) {
    // The flag is cleared after the try, so tests that follow reach the real mysql_init.
    g_failInit = true;
    try {
        // The constructor raises, so the body never finishes and no object is left to release.
        cMysql db;
        ADD_FAILURE() << "construction did not raise";
    } catch (const cMysqlError& e) {
        EXPECT_EQ(e.number(), 512);
        EXPECT_EQ(e.source(), "cMysql::Initialize");
        EXPECT_EQ(e.description(), "Cannot Initialize a mysql record::Fatal");
    }
    g_failInit = false;
}

TEST(ReleaseAndInit, ReleaseAfterAConnectionClosesIt) {
    DbAdmin admin;
    auto db = std::make_unique<cMysql>();
    ASSERT_TRUE(db->real_connect("localhost", "root", "", "", 3306, "", 0));
    const std::int32_t id = db->thread_id();
    db->query("SELECT 1");  // a current result to release as well
    // Destroying the object must close its connection, which the admin connection sees as the
    // thread leaving the process list.
    db.reset();
    EXPECT_TRUE(ThreadGone(admin, id));
}

TEST(ReleaseAndInit, ReleaseAfterAFailedConnectionOrNoneAtAll) {
    MessageLog messages;
    // Each round builds one object never connected and one refused, then destroys both; three
    // boxes means one per refused connection and none from the unused object or from release.
    for (int i = 0; i < 3; ++i) {
        cMysql unused;
        cMysql refused;
        EXPECT_FALSE(refused.real_connect("localhost", "root", "wrong", "", 3306, "", 0));
    }
    EXPECT_EQ(messages.boxes.size(), 3u);
}

}  // namespace
