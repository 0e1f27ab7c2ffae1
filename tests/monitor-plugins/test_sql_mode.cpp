// countwatch on a server whose modes would undo its quoting: ANSI_QUOTES (a double-quoted text is
// a name) and NO_BACKSLASH_ESCAPES (the client library then leaves double quotes unescaped). The
// test changes the server's global mode, so CTest runs it alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "plugin_db.h"

namespace {

using plugintest::PluginDb;
using plugintest::RunStreamHost;
using ::testing::ElementsAre;

class CountwatchSqlMode : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        const auto mode = db_.Query("SELECT @@GLOBAL.sql_mode");
        ASSERT_EQ(mode.size(), 1u);
        savedMode_ = mode[0][0].value_or("");
        db_.Exec("SET GLOBAL sql_mode = '" + std::string(GetParam()) + "'");
    }
    void TearDown() override { db_.Exec("SET GLOBAL sql_mode = '" + savedMode_ + "'"); }

    PluginDb db_;
    std::string savedMode_;
};

TEST_P(CountwatchSqlMode, ARequestedUrlStaysAText) {
    db_.Exec("INSERT INTO active_connection (cpath, ccount) VALUES ('/a.rm',5),('/b.rm',7)");
    // A URL written to widen the update and the delete to every row if its quotes were left
    // unescaped.
    const std::string url = "x\" OR \"1\"=\"1";
    const auto run = RunStreamHost(db_, plugintest::kCountwatch,
                                   "connect 1\nurl 1 " + url + "\nconnect 2\nurl 2 " + url +
                                       "\nconnect 3\nurl 3 " + url + "\ndone 1\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(db_.ActiveRows(), ElementsAre("/a.rm|5", "/b.rm|7", "/" + url + "|2"));
}

INSTANTIATE_TEST_SUITE_P(Modes, CountwatchSqlMode,
                         ::testing::Values("STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES",
                                           "ANSI_QUOTES", "ANSI,NO_BACKSLASH_ESCAPES"),
                         [](const auto& info) { return std::to_string(info.index); });

}  // namespace
