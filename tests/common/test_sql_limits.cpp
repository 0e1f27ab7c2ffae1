// The server gives up before the client does: statements and lock waits of an action are limited
// at the server to what is left of the action's time less a margin, so a statement the action
// gave up on has changed nothing, then or later.
#include <errmsg.h>
#include <gtest/gtest.h>
#include <mysql.h>
#include <mysqld_error.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/sql_connection.h"
#include "common/sql_session.h"
#include "support/db_admin.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;
using testing_support::DbAdmin;

// A plug-in action's time.
constexpr seconds kAction{sql::kPluginWaitSeconds};

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A database of the test's own with the count table and one path counted once.
class LimitsDb : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        name_ = "limits_" + std::to_string(getpid()) + "_" + std::to_string(rd() % 1000000);
        admin_.Exec("CREATE DATABASE " + name_);
        admin_.Exec("CREATE TABLE " + name_ +
                    ".active_connection (cid int(11) default NULL auto_increment, cpath TEXT "
                    "default NULL, ccount int default NULL, primary key (cid))");
        admin_.Exec("INSERT INTO " + name_ +
                    ".active_connection (cpath, ccount) VALUES ('/a.rm', 1)");
    }
    void TearDown() override {
        admin_.Exec("DROP DATABASE IF EXISTS " + name_);
        if (db_ != nullptr)
            mysql_close(db_);
    }

    // A connection as an action opens it, under the thread's deadline.
    MYSQL* Connect() {
        db_ = mysql_init(nullptr);
        MYSQL* connected = sql::Connect(
            db_, {.host = "localhost", .user = "root", .password = "", .database = name_.c_str()},
            sql::kPluginWaitSeconds);
        EXPECT_NE(connected, nullptr) << mysql_error(db_);
        return connected;
    }

    std::string Count() {
        return admin_.Scalar("SELECT ccount FROM " + name_ +
                             ".active_connection WHERE cpath='/a.rm'");
    }

    void Close() {
        mysql_close(db_);
        db_ = nullptr;
    }

    const std::string& name() const { return name_; }

    DbAdmin admin_;
    std::string name_;
    MYSQL* db_ = nullptr;
};

// The limits ride on the one statement that sets the code page: a connection has sent no other
// statement when it is handed over.
TEST_F(LimitsDb, ConnectSetsTheSessionsLimitsInTheRoundTripOfTheCodePage) {
    const sql::Deadline action{kAction};
    MYSQL* db = Connect();
    ASSERT_NE(db, nullptr);
    const std::string query =
        "SELECT @@SESSION.max_statement_time, @@SESSION.lock_wait_timeout, "
        "@@SESSION.innodb_lock_wait_timeout, @@character_set_client";
    ASSERT_EQ(mysql_real_query(db, query.data(), query.size()), 0) << mysql_error(db);
    MYSQL_RES* result = mysql_store_result(db);
    ASSERT_NE(result, nullptr);
    MYSQL_ROW row = mysql_fetch_row(result);
    ASSERT_NE(row, nullptr);
    // What was left (5 s, less connecting) less the margin (1 s); lock waits in whole seconds,
    // rounded down.
    const double statement = std::stod(row[0]);
    EXPECT_GT(statement, 3.0);
    EXPECT_LE(statement, 4.0);
    EXPECT_EQ(std::stoi(row[1]), static_cast<int>(statement));
    EXPECT_EQ(std::stoi(row[2]), static_cast<int>(statement));
    EXPECT_STREQ(row[3], "latin1");
    mysql_free_result(result);

    // Questions counts this statement too: the connection sent one before it.
    const std::string status = "SHOW SESSION STATUS LIKE 'Questions'";
    ASSERT_EQ(mysql_real_query(db, status.data(), status.size()), 0) << mysql_error(db);
    result = mysql_store_result(db);
    row = mysql_fetch_row(result);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row[1], "3");
    mysql_free_result(result);
}

// What holds the count's row for 8 s, and how it lets go; {db} stands for the database.
struct Holder {
    const char* name;
    std::vector<std::string> take;
    const char* release;
};

class HeldRow : public LimitsDb, public ::testing::WithParamInterface<Holder> {};

std::string WithDb(std::string text, const std::string& db) {
    for (std::size_t at = text.find("{db}"); at != std::string::npos; at = text.find("{db}"))
        text.replace(at, 4, db);
    return text;
}

// The count's update waits for the held row: the server ends it before the action's time is up,
// with an answer of its own, and applies nothing when the holder lets go.
TEST_P(HeldRow, TheServerEndsTheWaitingStatementBeforeTheDeadlineAndAppliesNothing) {
    const Holder& holder = GetParam();
    DbAdmin other;
    for (const std::string& statement : holder.take)
        other.Rows(WithDb(statement, name()));
    const auto start = Clock::now();
    bool taken = true;
    unsigned int error = 0;
    double took = 0;
    {
        const sql::Deadline action{kAction};
        MYSQL* db = Connect();
        ASSERT_NE(db, nullptr);
        taken = sql::Query(db, "UPDATE active_connection SET ccount=2 WHERE cpath=\"/a.rm\"");
        error = mysql_errno(db);
        took = SecondsSince(start);
        Close();
    }
    std::this_thread::sleep_until(start + seconds(8));
    other.Exec(holder.release);
    admin_.WaitUntilQuiet(name_);

    EXPECT_FALSE(taken);
    // The server's own answer (its statement limit or a lock wait's), not the client giving up.
    EXPECT_TRUE(error == ER_STATEMENT_TIMEOUT || error == ER_LOCK_WAIT_TIMEOUT) << error;
    EXPECT_LT(took, 5.0);
    EXPECT_EQ(Count(), "1");
}

INSTANTIATE_TEST_SUITE_P(
    Holders, HeldRow,
    ::testing::Values(
        Holder{"RowLock",
               {"BEGIN", "SELECT * FROM {db}.active_connection WHERE cpath='/a.rm' FOR UPDATE"},
               "ROLLBACK"},
        Holder{"TableLock", {"LOCK TABLES {db}.active_connection WRITE"}, "UNLOCK TABLES"}),
    [](const auto& info) { return std::string(info.param.name); });

// The count lock is waited for as long as the action has left less the margin, measured when it
// is asked for: a lock freed after 3.3 s is had; one never freed is refused by the server's
// answer, close to a margin before the deadline.
TEST_F(LimitsDb, TheCountLockWaitsWhatIsLeftLessTheMargin) {
    const std::string name = "'" + name_ + "'";
    const sql::ServerLock lock{.name = name, .waitSeconds = sql::kPluginWaitSeconds - 1};
    struct Case {
        const char* what;
        std::optional<milliseconds> heldFor;
        bool had;
    };
    for (const Case& c : {Case{"freed after 3.3 s", milliseconds(3300), true},
                          Case{"never freed", std::nullopt, false}}) {
        // The lock held by the earlier case goes with its connection, as the server gets to it.
        DbAdmin other;
        ASSERT_EQ(other.Scalar("SELECT GET_LOCK(" + name + ", 5)"), "1") << c.what;
        const auto start = Clock::now();
        const sql::Deadline action{kAction};
        MYSQL* db = Connect();
        ASSERT_NE(db, nullptr);
        std::thread release([&] {
            if (c.heldFor)
                std::this_thread::sleep_until(start + *c.heldFor);
            else
                std::this_thread::sleep_until(start + kAction);
            other.Exec("DO RELEASE_LOCK(" + name + ")");
        });
        const bool had = sql::KeepQuotesMeaning(db, &lock);
        const unsigned int error = mysql_errno(db);
        const double took = SecondsSince(start);
        Close();
        release.join();

        EXPECT_EQ(had, c.had) << c.what;
        EXPECT_EQ(error, 0u) << c.what;  // an answer, not a connection given up
        if (!c.had) {
            EXPECT_GT(took, 3.9) << c.what;
            EXPECT_LT(took, 5.0) << c.what;
        }
    }
}

// With less than the margin left a statement is not sent at all: it could still be running when
// the client stops waiting for it.
TEST_F(LimitsDb, AStatementWithLessThanTheMarginLeftIsNotSent) {
    {
        const sql::Deadline action{sql::kServerMargin - milliseconds(100)};
        MYSQL* db = Connect();
        ASSERT_NE(db, nullptr);
        EXPECT_FALSE(sql::Query(db, "UPDATE active_connection SET ccount=2 WHERE cpath='/a.rm'"));
        EXPECT_EQ(mysql_errno(db), static_cast<unsigned int>(ER_STATEMENT_TIMEOUT));
        Close();
    }
    admin_.WaitUntilQuiet(name_);
    EXPECT_EQ(Count(), "1");
}

}  // namespace
