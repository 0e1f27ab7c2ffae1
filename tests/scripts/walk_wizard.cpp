// Walks the installation wizard once, agreement to Finish, on the machine at $ORVANE_PREFIX
// against the database server at $MYSQL_UNIX_PORT, as the launcher starts it from the build's
// installation media, taking every answer each page offers. The try script's test runs it to get
// an installation to run the printed lines on; it ends non-zero when a page does not come.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>
#include <functional>
#include <string>

#include "installer/frmComplete.h"
#include "installer/frmCopyFiles.h"
#include "installer/frmStep1.h"
#include "installer/frmStep2.h"
#include "installer/frmStep3.h"
#include "installer/frmStep4.h"
#include "installer/frmStep5.h"
#include "installer/frmStep6.h"
#include "installer/frmStepMain.h"
#include "installer/globals.h"
#include "platform/paths.h"
#include "support/form_harness.h"

namespace {

using testing_support::FormHarness;

bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 1500 && !done(); ++i)
        FormHarness::Wait(20);
    return done();
}

TEST(WalkWizard, AgreementToFinish) {
    FormHarness harness{"install"};
    const auto open = [&]<class Page>(Page*& page) {
        return WaitFor([&] { return (page = harness.Find<Page>()) != nullptr; });
    };
    const auto said = [&] { return harness.messages.empty() ? "" : harness.messages[0].text; };

    // As the launcher starts it: from the media's root, given the installation folder.
    std::filesystem::current_path(std::filesystem::path(ORVANE_TEST_BINARY_DIR) /
                                  "installation-media");
    char folder[255] = {};
    ASSERT_NE(platform::GetCurrentDirectory(sizeof folder, folder), 0u);
    SetCommandLine(std::string(folder) + "\\tavikV2");

    auto* agreement = SwitchTo<frmStepMain>(nullptr);
    agreement->Option1->click();
    agreement->btn_Next->click();
    frmStep1* step1 = nullptr;
    ASSERT_TRUE(open(step1)) << said();
    step1->btnNext->click();
    frmStep2* step2 = nullptr;
    ASSERT_TRUE(open(step2)) << said();
    step2->btnNext->click();
    frmCopyFiles* copy = nullptr;
    ASSERT_TRUE(open(copy)) << said();
    ASSERT_TRUE(WaitFor([&] { return copy->btnNext->isEnabled(); })) << said();
    copy->btnNext->click();
    frmStep3* step3 = nullptr;
    ASSERT_TRUE(open(step3)) << said();
    step3->btnNext->click();
    frmStep4* step4 = nullptr;
    ASSERT_TRUE(open(step4)) << said();
    step4->editLogin->setText(QStringLiteral("webmaster"));
    step4->btnNext->click();
    frmStep5* step5 = nullptr;
    ASSERT_TRUE(open(step5)) << said();
    step5->editLogin->setText(QStringLiteral("helixadmin"));
    step5->btnNext->click();
    frmStep6* step6 = nullptr;
    ASSERT_TRUE(open(step6)) << said();
    step6->btnNext->click();
    frmComplete* complete = nullptr;
    ASSERT_TRUE(open(complete)) << said();
    complete->btnFinish->click();
    EXPECT_EQ(harness.programEnds, 1);
}

}  // namespace
