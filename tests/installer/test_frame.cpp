// The wizard's frame: the pages' common layout and the completion page.
#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "common/twips.h"
#include "installer/frmComplete.h"
#include "support/form_harness.h"

using testing_support::CutOffControls;
using testing_support::FormHarness;

namespace {

TEST(CompletionPage, FinishEndsTheProgram) {
    FormHarness harness("install");
    auto* page = SwitchTo<frmComplete>(nullptr);
    EXPECT_EQ(page->windowTitle(), "Orvane v2.0 - Complete");
    EXPECT_EQ(page->btnFinish->text(), "&Finish");
    EXPECT_EQ(page->DefaultButton(), page->btnFinish);
    EXPECT_EQ(page->findChildren<QPushButton*>().size(), 1u) << "no other buttons";
    page->btnFinish->click();
    EXPECT_EQ(harness.programEnds, 1);
    EXPECT_EQ(harness.LoadedCount(), 0u);
}

TEST(CompletionPage, CommonLayoutWithNothingCutOff) {
    FormHarness harness("install");
    auto* page = SwitchTo<frmComplete>(nullptr);
    EXPECT_EQ(page->size(), TwipsSize(6600, 4200));
    ASSERT_NE(page->Picture1, nullptr);
    EXPECT_EQ(page->Picture1->geometry(), TwipsRect(240, 240, 1560, 3060));
    EXPECT_FALSE(page->Picture1->pixmap().isNull());
    EXPECT_EQ(page->Frame1->geometry(), TwipsRect(240, 3480, 6135, 120));
    EXPECT_EQ(page->btnFinish->geometry(), TwipsRect(5040, 3720, 1150, 320));
    EXPECT_EQ(page->Label1->text(), "Congratulations! Copying files completed successfully.");
    EXPECT_EQ(page->Label2->text(), "Please reboot system to complete installation.");
    EXPECT_EQ(CutOffControls(*page), std::vector<std::string>{});
}

}  // namespace
