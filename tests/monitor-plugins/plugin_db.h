#pragma once
// A database of its own for one plug-in test, with the two connection tables as the installer
// creates them, and a working folder whose qmconfig.cfg names that database.
#include <gtest/gtest.h>
#include <mysql.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace plugintest {

using Row = std::vector<std::optional<std::string>>;

// The installer's statements for the two tables the plug-ins write.
inline const char* const kCreateActiveConnection =
    "CREATE TABLE active_connection("
    "cid int(11) default NULL auto_increment,"
    "cpath TEXT default NULL,"
    "ccount int default NULL,"
    "primary key (cid))";
inline const char* const kCreateLiveConnection =
    "CREATE TABLE live_connection ("
    "cid int(11) default NULL auto_increment,"
    "cpath TEXT default NULL,"
    "primary key (cid))";

class PluginDb {
public:
    PluginDb() {
        std::random_device rd;
        name_ = "plugins_" + std::to_string(getpid()) + "_" + std::to_string(rd() % 1000000);
        db_ = mysql_init(nullptr);
        if (mysql_real_connect(db_, "localhost", "root", "", nullptr, 0, nullptr, 0) == nullptr) {
            ADD_FAILURE() << "test server: " << mysql_error(db_);
            return;
        }
        Exec("CREATE DATABASE " + name_);
        Exec("USE " + name_);
        Exec(kCreateActiveConnection);
        Exec(kCreateLiveConnection);
        WriteSettings("localhost " + name_ + " root ");
    }
    ~PluginDb() {
        Exec("DROP DATABASE IF EXISTS " + name_);
        for (const std::string& user : users_) {
            Exec("DROP USER IF EXISTS '" + user + "'@'localhost'");
        }
        mysql_close(db_);
    }
    PluginDb(const PluginDb&) = delete;
    PluginDb& operator=(const PluginDb&) = delete;

    const std::string& name() const { return name_; }
    const testing_support::TempDir& dir() const { return dir_; }

    void WriteSettings(const std::string& content) const {
        testing_support::WriteFile(dir_ / "qmconfig.cfg", content);
    }

    // A MySQL account with a password, allowed into this database only.
    std::string CreateUser(const std::string& password) {
        const std::string user = "u" + name_.substr(8);
        Exec("CREATE USER '" + user + "'@'localhost' IDENTIFIED BY '" + password + "'");
        Exec("GRANT ALL ON " + name_ + ".* TO '" + user + "'@'localhost'");
        users_.push_back(user);
        return user;
    }

    void Exec(const std::string& statement) {
        if (mysql_real_query(db_, statement.data(), statement.size()) != 0) {
            ADD_FAILURE() << statement << ": " << mysql_error(db_);
        }
    }

    std::vector<Row> Query(const std::string& statement) {
        std::vector<Row> rows;
        if (mysql_real_query(db_, statement.data(), statement.size()) != 0) {
            ADD_FAILURE() << statement << ": " << mysql_error(db_);
            return rows;
        }
        MYSQL_RES* result = mysql_store_result(db_);
        if (result == nullptr) {
            return rows;
        }
        const unsigned int fields = mysql_num_fields(result);
        while (MYSQL_ROW row = mysql_fetch_row(result)) {
            Row values;
            for (unsigned int i = 0; i < fields; ++i) {
                values.push_back(row[i] == nullptr ? std::nullopt
                                                   : std::optional<std::string>(row[i]));
            }
            rows.push_back(std::move(values));
        }
        mysql_free_result(result);
        return rows;
    }

    // "cid|cpath" per row, ordered by cid.
    std::vector<std::string> LiveRows() {
        return Joined(Query("SELECT cid, cpath FROM live_connection ORDER BY cid"));
    }
    // "cpath|ccount" per row, ordered by cid.
    std::vector<std::string> ActiveRows() {
        return Joined(Query("SELECT cpath, ccount FROM active_connection ORDER BY cid"));
    }

private:
    static std::vector<std::string> Joined(const std::vector<Row>& rows) {
        std::vector<std::string> lines;
        for (const Row& row : rows) {
            std::string line;
            for (std::size_t i = 0; i < row.size(); ++i) {
                line += (i ? "|" : "") + row[i].value_or("NULL");
            }
            lines.push_back(line);
        }
        return lines;
    }

    testing_support::TempDir dir_;
    std::string name_;
    MYSQL* db_ = nullptr;
    std::vector<std::string> users_;
};

// One run of the stream-host command.
struct HostRun {
    int status = -1;
    std::string out;
    std::string err;
};

// How many times `part` stands in `text`.
inline std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

inline std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

// Runs stream-host in the database's folder with the given options and script. `environment`
// is put in front of the command (as in "MYSQL_UNIX_PORT=/x").
inline HostRun RunStreamHost(const PluginDb& db, const std::string& options,
                             const std::string& script, const std::string& environment = "") {
    const testing_support::TempDir& dir = db.dir();
    testing_support::WriteFile(dir / "script.txt", script);
    const std::string command = environment + " " + Quoted(STREAM_HOST) + " --workdir " +
                                Quoted(dir.path().string()) + " " + options + " " +
                                Quoted(dir / "script.txt") + " >" + Quoted(dir / "out.txt") +
                                " 2>" + Quoted(dir / "err.txt");
    HostRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = testing_support::ReadFile(dir / "out.txt");
    run.err = testing_support::ReadFile(dir / "err.txt");
    return run;
}

// The server's named lock that every count action of the database takes first.
inline std::string CountLock(const PluginDb& db) {
    return "CONCAT('orvane.active_connection.', MD5('" + db.name() + "'))";
}

inline const std::string kLivewatch = std::string("--plugin ") + Quoted(LIVEWATCH_PLUGIN);
inline const std::string kCountwatch = std::string("--plugin ") + Quoted(COUNTWATCH_PLUGIN);

// The lines of every database action, as the plug-ins write them on standard output.
inline std::string ActionLines(const std::string& database, const std::string& body = "",
                               bool incrementSpelling = false) {
    const std::string reading =
        incrementSpelling ? "Reading config file.." : "Reading Config File..";
    return reading + "\n" + reading + " localhost " + database + " root \n" +
           "Connecting to MySQL Server..\n" + body + "Closing connection from mysql database...\n";
}

}  // namespace plugintest
