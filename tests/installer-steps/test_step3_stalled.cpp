// Step 3 against a database server that accepts the connection and never answers, and through a
// link whose every answer comes late: the page gives up within its time for the whole press of
// Next, says so, and stays.
#include <stdlib.h>

#include <QPushButton>
#include <chrono>
#include <string>

#include "fixtures/delaying_proxy.h"
#include "fixtures/silent_server.h"
#include "installer/frmStep3.h"
#include "installer/frmStep4.h"
#include "steps_fixture.h"

using testing_support::DelayingProxy;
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

// Every answer 4 s late: no single step runs out of its wait, but the press of Next as a whole
// ends within its time.
TEST_F(StepsFixture, Step3NextThroughALateLinkEndsWithinItsTimeInAll) {
    constexpr double kPress = 30.0;
    testing_support::ProxyOptions late;
    late.replyDelay = std::chrono::seconds(4);
    const std::string realServer = getenv("MYSQL_UNIX_PORT");
    DelayingProxy proxy(realServer, late, std::chrono::seconds(90));
    setenv("MYSQL_UNIX_PORT", proxy.socketPath().c_str(), 1);
    auto* step3 = SwitchTo<frmStep3>(nullptr);
    const auto start = std::chrono::steady_clock::now();
    step3->btnNext->click();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    setenv("MYSQL_UNIX_PORT", realServer.c_str(), 1);

    EXPECT_LT(seconds, kPress + 5);
    EXPECT_EQ(harness.messages.size(), 1u);
    EXPECT_EQ(harness.Find<frmStep3>(), step3);
    EXPECT_EQ(harness.Find<frmStep4>(), nullptr);
}

}  // namespace
