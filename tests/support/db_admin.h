#pragma once
// A plain root connection of a test's own to the private test server, to prepare the server
// before the code under test runs and to look at what it left.
#include <gtest/gtest.h>
#include <mysql.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class DbAdmin {
public:
    DbAdmin() : db_(mysql_init(nullptr)) {
        if (!mysql_real_connect(db_, "localhost", "root", "", nullptr, 3306, nullptr, 0)) {
            ADD_FAILURE() << "test server: " << mysql_error(db_);
        }
    }
    ~DbAdmin() { mysql_close(db_); }
    DbAdmin(const DbAdmin&) = delete;
    DbAdmin& operator=(const DbAdmin&) = delete;

    void Exec(const std::string& sql) {
        EXPECT_EQ(mysql_query(db_, sql.c_str()), 0) << sql << ": " << mysql_error(db_);
    }

    // Every row of the result, each value as text ("NULL" for NULL), or the error text.
    std::vector<std::vector<std::string>> Rows(const std::string& sql) {
        std::vector<std::vector<std::string>> rows;
        if (mysql_query(db_, sql.c_str()) != 0)
            return {{"error: " + std::string(mysql_error(db_))}};
        MYSQL_RES* res = mysql_store_result(db_);
        if (res == nullptr)
            return rows;
        const unsigned int n = mysql_num_fields(res);
        while (MYSQL_ROW row = mysql_fetch_row(res)) {
            const unsigned long* lengths = mysql_fetch_lengths(res);
            std::vector<std::string> values;
            for (unsigned int i = 0; i < n; ++i) {
                values.push_back(row[i] ? std::string(row[i], lengths[i]) : "NULL");
            }
            rows.push_back(std::move(values));
        }
        mysql_free_result(res);
        return rows;
    }

    // The first value of the first row, or "<none>" when there is no row.
    std::string Scalar(const std::string& sql) {
        auto rows = Rows(sql);
        return rows.empty() || rows[0].empty() ? "<none>" : rows[0][0];
    }

    bool DatabaseExists(const std::string& name) {
        return Scalar("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '" +
                      name + "'") == "1";
    }

    // Waits, at most 10 s, until no other session runs a statement in `database` or naming it:
    // what a statement left waiting at the server would still do, it has done by then.
    void WaitUntilQuiet(const std::string& database) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        const std::string running =
            "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID <> CONNECTION_ID() AND "
            "COMMAND = 'Query' AND (DB = '" +
            database + "' OR INFO LIKE '%" + database + "%')";
        while (Scalar(running) != "0") {
            if (std::chrono::steady_clock::now() > end) {
                ADD_FAILURE() << "a statement still runs in " << database;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

private:
    MYSQL* db_;
};

}  // namespace testing_support
