// Step 3 against a database server that accepts the connection and never answers: the page gives
// up within its wait, says it cannot reach the server, and stays.
#include <stdlib.h>

#include <QPushButton>
#include <chrono>
#include <string>

#include "fixtures/silent_server.h"
#include "installer/frmStep3.h"
#include "installer/frmStep4.h"
#include "steps_fixture.h"

using testing_support::kConnectFailed;
using testing_support::SilentServer;
using testing_support::StepsFixture;

namespace {

class Step3Stalled : public StepsFixture {
protected:
    void SetUp() override {
        StepsFixture::SetUp();
        realServer_ = getenv("MYSQL_UNIX_PORT");
        setenv("MYSQL_UNIX_PORT", silent.socketPath().c_str(), 1);
    }
    void TearDown() override {
        setenv("MYSQL_UNIX_PORT", realServer_.c_str(), 1);
        StepsFixture::TearDown();
    }

    SilentServer silent{std::chrono::seconds(60)};

private:
    std::string realServer_;
};

TEST_F(Step3Stalled, NextGivesUpWithinItsWaitAndThePageStays) {
    constexpr double kWait = 30.0;
    auto* step3 = SwitchTo<frmStep3>(nullptr);
    const auto start = std::chrono::steady_clock::now();
    step3->btnNext->click();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    EXPECT_EQ(silent.accepted(), 1);
    EXPECT_GT(seconds, kWait - 1);
    EXPECT_LT(seconds, kWait + 5);
    ASSERT_EQ(harness.messages.size(), 1u);
    EXPECT_EQ(harness.messages[0].text, kConnectFailed);
    EXPECT_EQ(harness.Find<frmStep3>(), step3);
    EXPECT_EQ(harness.Find<frmStep4>(), nullptr);
}

}  // namespace
