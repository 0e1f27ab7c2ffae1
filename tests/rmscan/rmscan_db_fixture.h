/*
 * Each test gets its own MySQL database, named from a hex hash of its suite and test name, with a
 * media table inside it. It also gets a temporary folder holding a machine, a Content folder and a
 * cgi folder that contains system.conf. SetUp has to run before any helper, because root_,
 * db_name_, content_ and cgi_ are only filled there. Exec, Query and the row helpers use the root
 * connection. Run starts the program with the cgi folder as its working folder and passes it the
 * same database name, so a test can compare table contents before and after a run.
 */
#pragma once
// The media table, a site folder with its system.conf and media files, and the rmscan program run
// in that folder against the private test server: one database of its own per test.
#include <gtest/gtest.h>
#include <mysql.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "rmscan/process.h"
#include "rmscan/rm_writer.h"
#include "support/temp_dir.h"

namespace rmscan_test {

using namespace rm_writer;
using testing_support::RunProcess;
using testing_support::TempDir;
using testing_support::WriteFile;

// SetUp writes this as virtualdir in system.conf.
constexpr const char* kVirtual = "http://stream.example:8080/ramgen";
using Cell = std::optional<std::string>;
using Rows = std::vector<std::vector<Cell>>;

// SetUp appends this column list to CREATE TABLE media. rcode is auto-numbered, which gives
// Snapshot a stable order.
const std::string kMediaTable =
    "(rcode int auto_increment primary key, rtitle TEXT, rAuthor TEXT, rCopyright TEXT, "
    "rDescription TEXT, rplayback TEXT, rlocation TEXT, rfilename TEXT, rSubject TEXT, "
    "rExtraField1 TEXT, r_Duration int, r_Downloadable char(1), r_Broadcast char(1), "
    "r_PerfectPlay char(1), r_Recordable char(1), r_SureStream char(1), r_MaxBitRate int, "
    "r_AudioMaxBitRate int, r_VideoMaxBitRate int)";

// A file with every kind of value: two audio streams, one video stream, flags 0x0009.
inline std::string FullFile() {
    return FileHeader() + Prop(123456, 0x0009) +
           Cont("He said \"hi\" \\ it's a back\\slash", "Author", "", "Comment") +
           Mdpr(32000, "Audio Stream") + Mdpr(44100, "Audio Stream 2") +
           Mdpr(225000, "Video Stream", "video/x-pn-realvideo") + Data();
}

class RmscanDb : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::string full = std::string(info->test_suite_name()) + "." + info->name();
        std::ostringstream hex;
        // Written in hex, the name has only letters, digits and an underscore, so the SQL below
        // can use it without quoting.
        hex << std::hex << std::hash<std::string>{}(full);
        suffix_ = hex.str();
        db_name_ = "rmscan_" + suffix_;

        // Connects as root with an empty password to the local server, with no default database
        // yet.
        root_ = mysql_init(nullptr);
        ASSERT_NE(mysql_real_connect(root_, "localhost", "root", "", nullptr, 0, nullptr, 0),
                  nullptr)
            << mysql_error(root_);
        // Dropping first means a database left behind by a run that never reached TearDown does
        // not make CREATE fail.
        Exec("DROP DATABASE IF EXISTS " + db_name_);
        Exec("CREATE DATABASE " + db_name_);
        // Selecting the database lets Exec and Query use unqualified table names.
        ASSERT_EQ(mysql_select_db(root_, db_name_.c_str()), 0);
        Exec("CREATE TABLE media " + kMediaTable);

        // A machine of the test's own, so Windows paths map through its drive table.
        setenv("ORVANE_PREFIX", (dir_.path() / "machine").c_str(), 1);
        ASSERT_FALSE(platform::CreateMachine(dir_.path() / "machine"));
        content_ = (dir_.path() / "Content").string();
        cgi_ = (dir_.path() / "cgi").string();
        std::filesystem::create_directories(content_);
        std::filesystem::create_directories(cgi_);
        // Lines end in CR LF, and basedir is the Content folder, where Media puts its files.
        WriteConf("[System]\r\nserveraddress=web:80\r\nbasedir=" + content_ +
                  "\r\nvirtualdir=" + kVirtual + "\r\nvirtualmms=x\r\n");
    }

    void TearDown() override {
        // root_ is still null if SetUp stopped before mysql_init.
        if (root_ != nullptr) {
            Exec("DROP DATABASE IF EXISTS " + db_name_);
            mysql_close(root_);
        }
    }

    void Exec(const std::string& sql) {
        // An ASSERT inside a void helper only returns from Exec. The calling test goes on unless
        // it checks HasFatalFailure.
        ASSERT_EQ(mysql_query(root_, sql.c_str()), 0) << sql << ": " << mysql_error(root_);
    }

    Rows Query(const std::string& sql) {
        Rows rows;
        // EXPECT lets the test go on after a failed query. mysql_store_result then gives null, so
        // an empty Rows comes back. Statements without a result set also give an empty Rows.
        EXPECT_EQ(mysql_query(root_, sql.c_str()), 0) << sql << ": " << mysql_error(root_);
        MYSQL_RES* res = mysql_store_result(root_);
        if (res == nullptr)
            return rows;
        const unsigned n = mysql_num_fields(res);
        while (MYSQL_ROW row = mysql_fetch_row(res)) {
            // Lengths keep cells with zero bytes whole, and a null column pointer becomes
            // std::nullopt.
            const unsigned long* lengths = mysql_fetch_lengths(res);
            std::vector<Cell> cells;
            for (unsigned i = 0; i < n; ++i) {
                cells.push_back(row[i] ? Cell(std::string(row[i], lengths[i])) : std::nullopt);
            }
            rows.push_back(std::move(cells));
        }
        mysql_free_result(res);
        return rows;
    }

    Rows Snapshot(const std::string& table = "media") {
        return Query("SELECT * FROM `" + table + "` ORDER BY rcode");
    }

    // One column of the row with this address.
    Cell Column(const std::string& column, const std::string& address,
                const std::string& table = "media") {
        // The expectation asks for exactly one row. With no row the helper gives std::nullopt, and
        // with several rows it gives the first row's value.
        const Rows rows =
            Query("SELECT " + column + " FROM `" + table + "` WHERE rplayback = '" + address + "'");
        EXPECT_EQ(rows.size(), 1u);
        return rows.empty() ? std::nullopt : rows[0][0];
    }

    void WriteConf(const std::string& text) {
        WriteFile(std::filesystem::path(cgi_) / "system.conf", text);
    }

    // Writes a media file below the content folder; gives its full path.
    std::string Media(const std::string& relative, const std::string& bytes) {
        const std::filesystem::path path = std::filesystem::path(content_) / relative;
        std::filesystem::create_directories(path.parent_path());
        WriteFile(path, bytes);
        return path.string();
    }

    // A media row with this address and old values in every column rmscan writes.
    void AddRow(const std::string& address, const std::string& table = "media") {
        // Columns not listed, such as rlocation, rSubject and rExtraField1, stay NULL. rcode comes
        // from auto_increment.
        Exec("INSERT INTO `" + table +
             "` (rtitle, rAuthor, rCopyright, rDescription, rplayback, rfilename, r_Duration, "
             "r_Downloadable, r_Broadcast, r_PerfectPlay, r_Recordable, r_SureStream, "
             "r_MaxBitRate, r_AudioMaxBitRate, r_VideoMaxBitRate) VALUES ('old title', "
             "'old author', 'old copyright', 'old comment', '" +
             address + "', 'kept', 1, 'X', 'X', 'X', 'X', 'X', 2, 3, 4)");
    }

    // Runs rmscan in the cgi folder, where system.conf lies. It must print nothing.
    int Run(const std::vector<std::string>& args) {
        // argv[0] is RMSCAN_PROGRAM, and the caller's arguments follow it in order.
        std::vector<std::string> argv = {RMSCAN_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        const auto r = RunProcess(argv, cgi_);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
        return r.status;
    }
    int RunAll(const std::string& media, const std::string& password = "null",
               const std::string& table = "media") {
        // Arguments in order: media path, user root, password, database, table. The default
        // password is lower-case "null", while RunOne's is "NULL".
        return Run({media, "root", password, db_name_, table});
    }
    int RunOne(const std::string& media, const std::string& keyword, const std::string& column,
               const std::string& password = "NULL") {
        // Arguments in order: media path, user, password, keyword, database, table media, column.
        return Run({media, "root", password, keyword, db_name_, "media", column});
    }

    TempDir dir_;
    std::string suffix_, db_name_, content_, cgi_;
    MYSQL* root_ = nullptr;
};

// A program exit of -1 is seen as status 255, the low eight bits of -1.
constexpr int kFailed = 255;  // exit status -1

}  // namespace rmscan_test
