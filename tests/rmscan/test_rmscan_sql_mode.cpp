// rmscan on a server whose modes would undo its quoting: ANSI_QUOTES (a double-quoted text is a
// name) and NO_BACKSLASH_ESCAPES (the client library then leaves double quotes unescaped). The
// test changes the server's global mode, so CTest runs it alone.
#include <string>

#include "rmscan/rmscan_db_fixture.h"

using namespace rmscan_test;

namespace {

class RmscanSqlMode : public RmscanDb, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        RmscanDb::SetUp();
        const Rows mode = Query("SELECT @@GLOBAL.sql_mode");
        ASSERT_EQ(mode.size(), 1u);
        saved_mode_ = mode[0][0].value_or("");
        Exec("SET GLOBAL sql_mode = '" + std::string(GetParam()) + "'");
    }
    void TearDown() override {
        Exec("SET GLOBAL sql_mode = '" + saved_mode_ + "'");
        RmscanDb::TearDown();
    }
    std::string saved_mode_;
};

TEST_P(RmscanSqlMode, TextsFromTheFileStayTexts) {
    // A title written to break out of a double-quoted text if the quote were left unescaped.
    const std::string title = "x\", rlocation = \"injected";
    const std::string media =
        Media("clip.rm", FileHeader() + Prop(5, 0) + Cont(title, "A", "", "") + Data());
    const std::string address = std::string(kVirtual) + "/clip.rm";
    AddRow(address);

    ASSERT_EQ(RunAll(media), 0);
    EXPECT_EQ(Column("rtitle", address), title);
    EXPECT_EQ(Column("rlocation", address), std::nullopt);
    EXPECT_EQ(Column("rAuthor", address), "A");

    ASSERT_EQ(RunOne(media, "title", "rSubject"), 0);
    EXPECT_EQ(Column("rSubject", address), title);
    EXPECT_EQ(Column("rlocation", address), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Modes, RmscanSqlMode,
                         ::testing::Values("STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES",
                                           "ANSI_QUOTES", "ANSI,NO_BACKSLASH_ESCAPES"),
                         [](const auto& info) { return std::to_string(info.index); });

}  // namespace
