// Step 4 on a server whose global mode stores a quoted empty text as NULL: the administrator's
// empty password, user name and e-mail are still stored empty. The test changes the server's
// global mode, so CTest runs it alone.
#include <QLineEdit>
#include <QPushButton>
#include <string>
#include <vector>

#include "installer/frmStep3.h"
#include "installer/frmStep4.h"
#include "installer/frmStep5.h"
#include "steps_fixture.h"
#include "support/db_admin.h"

using testing_support::DbAdmin;
using testing_support::StepsFixture;
using Rows = std::vector<std::vector<std::string>>;

namespace {

class Step4SqlMode : public StepsFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        StepsFixture::SetUp();
        savedMode_ = admin.Scalar("SELECT @@GLOBAL.sql_mode");
        admin.Exec("DROP DATABASE IF EXISTS realmedia");
        admin.Exec(std::string("SET GLOBAL sql_mode = '") + GetParam() + "'");
    }
    void TearDown() override {
        admin.Exec("SET GLOBAL sql_mode = '" + savedMode_ + "'");
        admin.Exec("DROP DATABASE IF EXISTS realmedia");
        StepsFixture::TearDown();
    }

    DbAdmin admin;
    std::string savedMode_;
};

TEST_P(Step4SqlMode, EmptyTextsAreStoredEmpty) {
    SwitchTo<frmStep3>(nullptr)->btnNext->click();
    auto* step4 = harness.Find<frmStep4>();
    ASSERT_NE(step4, nullptr);
    Type(step4->editLogin, "admin");
    step4->btnNext->click();
    EXPECT_TRUE(harness.messages.empty());
    ASSERT_NE(harness.Find<frmStep5>(), nullptr);
    EXPECT_EQ(admin.Rows("SELECT login, password, username, useremail FROM realmedia.user"),
              (Rows{{"admin", "", "", ""}}));
}

INSTANTIATE_TEST_SUITE_P(Modes, Step4SqlMode,
                         ::testing::Values("EMPTY_STRING_IS_NULL",
                                           "STRICT_TRANS_TABLES,EMPTY_STRING_IS_NULL,ANSI_QUOTES"),
                         [](const auto& info) { return std::to_string(info.index); });

}  // namespace
