// The wizard's frame: every page's layout in twips with nothing cut off, and the completion page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <functional>
#include <memory>

#include "common/dlgFolderPick.h"
#include "common/twips.h"
#include "installer/frmComplete.h"
#include "installer/frmCopyFiles.h"
#include "installer/frmSearchApache.h"
#include "installer/frmStep1.h"
#include "installer/frmStep2.h"
#include "installer/frmStep3.h"
#include "installer/frmStep4.h"
#include "installer/frmStep5.h"
#include "installer/frmStep6.h"
#include "installer/frmStepMain.h"
#include "installer/globals.h"
#include "support/form_harness.h"
#include "support/machine_prefix.h"
#include "support/screenshot_tool.h"

using testing_support::CutOffControls;
using testing_support::FormHarness;

namespace {

// One control's expected place in twips.
struct Place {
    // The name is the control's objectName, looked up with findChild; the four numbers are twips
    // and are turned into pixels by TwipsRect only at comparison time.
    const char* name;
    int left, top, width, height;
};

// One page under test: open must return the window already shown, caption is compared exactly with
// windowTitle (empty for the search window), and every entry in places must exist on it.
struct PageCase {
    const char* name;
    std::function<QWidget*()> open;
    const char* caption;
    int width, height;  // inner area in twips
    std::vector<Place> places;
};

// Shared by the three Step pages and the copy page; the agreement and completion pages spell out
// their own lists because their button rows differ (btn_Cancel and btn_Next, or btnFinish alone).
const std::vector<Place> kCommonButtons = {{"btnCancel", 2400, 3720, 1150, 320},
                                           {"btnBack", 3720, 3720, 1150, 320},
                                           {"btnNext", 5040, 3720, 1150, 320},
                                           {"Picture1", 240, 240, 1560, 3060},
                                           {"Frame1", 240, 3480, 6135, 120}};

// own is taken by value, so appending the shared places never alters the caller's list;
// page-specific controls come first and are therefore checked first.
std::vector<Place> With(std::vector<Place> own, const std::vector<Place>& common) {
    own.insert(own.end(), common.begin(), common.end());
    return own;
}

// Builds a new vector on each call; both the test body and the name generator index it by the same
// parameter, so the order here is the test order and the entry count must match the Range bound
// below.
std::vector<PageCase> Pages() {
    return {
        {"agreement",
         [] { return SwitchTo<frmStepMain>(nullptr); },
         "Orvane v2.0 - Agreement",
         6600,
         4200,
         {{"Label1", 240, 120, 2175, 255},
          {"Text1", 240, 480, 6135, 2295},
          {"Option1", 240, 2880, 6135, 255},
          {"Option2", 240, 3240, 6135, 255},
          {"Frame1", 240, 3480, 6135, 120},
          {"btn_Cancel", 3720, 3720, 1150, 320},
          {"btn_Next", 5040, 3720, 1150, 320}}},
        {"step1", [] { return SwitchTo<frmStep1>(nullptr); }, "Orvane v2.0 - Step 1", 6600, 4200,
         With({{"Label1", 2040, 240, 2295, 255},
               {"radioIIS", 2040, 600, 2415, 195},
               {"radioApache", 2040, 840, 2415, 255}},
              kCommonButtons)},
        {"step2", [] { return SwitchTo<frmStep2>(nullptr); }, "Orvane v2.0 - Step 2", 6600, 4200,
         With({{"Label1", 2040, 240, 2535, 255},
               {"editRoot", 2040, 480, 3975, 345},
               {"btnBrowseRoot", 6120, 480, 255, 255},
               {"Label2", 2040, 1080, 2895, 255},
               {"editCgi", 2040, 1320, 3975, 345},
               {"btnBrowseCgi", 6120, 1320, 255, 255},
               {"Label3", 2040, 1920, 2895, 255},
               {"editRealServer", 2040, 2160, 3975, 345},
               {"btnBrowseRealServer", 6120, 2160, 255, 255}},
              kCommonButtons)},
        {"copy",
         [] {
             // The copy page's timer is stopped before the layout is measured, so no timeout can
             // fire during the checks.
             auto* page = SwitchTo<frmCopyFiles>(nullptr);
             page->Timer1.stop();
             return page;
         },
         "Orvane v2.0 - Copying files", 6600, 4215,
         With({{"Label1", 2040, 240, 1455, 255}, {"ProgressBar1", 2040, 600, 4335, 375}},
              kCommonButtons)},
        {"complete",
         [] { return SwitchTo<frmComplete>(nullptr); },
         "Orvane v2.0 - Complete",
         6600,
         4200,
         {{"Label1", 2040, 240, 4815, 255},
          {"Label2", 2040, 600, 4335, 255},
          {"btnFinish", 5040, 3720, 1150, 320},
          {"Picture1", 240, 240, 1560, 3060},
          {"Frame1", 240, 3480, 6135, 120}}},
        {"search",
         [] { return SwitchTo<frmSearchApache>(nullptr); },
         "",
         5730,
         1020,
         {{"Animation1", 120, 120, 735, 735}, {"Label1", 1080, 240, 3615, 495}}},
        {"picker",
         [] {
             // The picker is built directly rather than through SwitchTo, with a callback that
             // ignores the chosen path; delete-on-close makes the close at the end of the test
             // free it.
             auto* dialog = new dlgFolderPick([](const std::string&) {});
             dialog->setAttribute(Qt::WA_DeleteOnClose);
             dialog->show();
             return dialog;
         },
         "Pick folder",
         4455,
         3555,
         {{"Drive1", 120, 120, 2295, 315},
          {"Dir1", 120, 480, 4215, 2115},
          {"Label1", 120, 2760, 1215, 255},
          {"Text1", 1320, 2760, 3015, 285},
          {"OKButton", 1800, 3120, 1150, 320},
          {"CancelButton", 3120, 3120, 1150, 320}}},
    };
}

// The parameter is an index into Pages().
class PageLayoutTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PageLayoutTest, ControlsStandWhereTheTwipsSayWithNothingCutOff) {
    testing_support::ScopedMachine machine;
    FormHarness harness("install");
    // A copy of the case is kept, so its open closure and place list stay valid for the whole
    // test.
    const PageCase page = Pages()[GetParam()];
    QWidget* window = page.open();
    EXPECT_EQ(window->windowTitle(), page.caption);
    // The window's outer size is compared in pixels, so a page given as 6600 by 4200 twips must
    // come out at exactly TwipsSize(6600, 4200); pages differ here, for example the copy page at
    // 4215 twips high.
    EXPECT_EQ(window->size(), TwipsSize(page.width, page.height));
    for (const Place& place : page.places) {
        // findChild searches recursively, so controls nested inside frames are found as well.
        const auto* control = window->findChild<QWidget*>(QLatin1String(place.name));
        // A missing control stops this page's test, skipping the remaining geometry checks and the
        // cut-off check; the name is streamed to show which one.
        ASSERT_NE(control, nullptr) << place.name;
        // geometry() is relative to the control's parent, so the twips for a nested control are
        // measured from its container, not from the window.
        EXPECT_EQ(control->geometry(), TwipsRect(place.left, place.top, place.width, place.height))
            << place.name;
    }
    // Comparing with an empty vector makes a failure print the names of every control that is cut
    // off.
    EXPECT_EQ(CutOffControls(*window), std::vector<std::string>{});
    // Only the picker is not a Form; it is closed here so its delete-on-close runs, while Form
    // pages are not closed in this test.
    if (!dynamic_cast<Form*>(window))
        window->close();
}

// Range(0, 7) yields 0 to 6, one per page; the generator names each instance after its case, for
// example "agreement" or "picker".
INSTANTIATE_TEST_SUITE_P(Pages, PageLayoutTest, ::testing::Range<std::size_t>(0, 7),
                         [](const auto& info) { return std::string(Pages()[info.param].name); });

// Where each page puts the focus by itself when it becomes active, and again when the user comes
// back to it: never on Cancel or Back, which Enter would then press.
TEST(PageFocus, NoPageGivesTheFocusToCancelOrBackByItself) {
    // One entry per page, visited in wizard order.
    const struct {
        const char* page;
        std::function<Form*()> open;
        const char* focus;  // the control's name; empty: the page keeps it itself
    } cases[] = {
        {"agreement", [] { return SwitchTo<frmStepMain>(nullptr); }, "Text1"},
        {"step1", [] { return SwitchTo<frmStep1>(nullptr); }, "radioApache"},
        {"search",
         [] {
             // The search window's timer is stopped so it cannot move the wizard on while focus is
             // checked.
             auto* page = SwitchTo<frmSearchApache>(nullptr);
             page->Timer1.stop();
             return page;
         },
         ""},
        {"step2", [] { return SwitchTo<frmStep2>(nullptr); }, "editRoot"},
        {"copying",
         [] {
             // Stopped for the same reason as on the search window.
             auto* page = SwitchTo<frmCopyFiles>(nullptr);
             page->Timer1.stop();
             return page;
         },
         ""},
        {"copied, back",  // copied earlier: Cancel and Next enabled, Back disabled
         [] {
             // Runs after the per-case reset of Globals below, so the flag holds for this case
             // only.
             Globals().FilesCopied = true;
             return SwitchTo<frmCopyFiles>(nullptr);
         },
         "btnNext"},
        {"step3", [] { return SwitchTo<frmStep3>(nullptr); }, "editUsername"},
        {"step4", [] { return SwitchTo<frmStep4>(nullptr); }, "editLogin"},
        {"step5", [] { return SwitchTo<frmStep5>(nullptr); }, "editLogin"},
        {"step6", [] { return SwitchTo<frmStep6>(nullptr); }, "editWeb"},
        {"complete", [] { return SwitchTo<frmComplete>(nullptr); }, "btnFinish"},
    };
    testing_support::ScopedMachine machine;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        FormHarness harness("install");
        // Resetting before each case keeps one case's globals from reaching the next; the final
        // reset leaves defaults for later tests.
        Globals() = {};
        Form* page = c.open();
        ASSERT_NE(page, nullptr);
        // Pass 0 activates the page for the first time and pass 1 returns to it; both must succeed
        // and give the same focus.
        for (int time = 0; time < 2; ++time) {
            ASSERT_TRUE(time == 0 ? FormHarness::Activate(page) : FormHarness::ComeBackTo(page));
            // Enter goes to the window when the page keeps the focus, as when nothing has it.
            const QWidget* focus = QApplication::focusWidget();
            // Focus on the page itself or on nothing both map to the empty string used in the
            // table.
            const bool onNoControl = focus == nullptr || focus == page;
            EXPECT_EQ(onNoControl ? std::string() : focus->objectName().toStdString(), c.focus);
        }
    }
    Globals() = {};
}

TEST(CompletionPage, FinishEndsTheProgram) {
    FormHarness harness("install");
    auto* page = SwitchTo<frmComplete>(nullptr);
    // The ampersand marks F as the keyboard mnemonic.
    EXPECT_EQ(page->btnFinish->text(), "&Finish");
    EXPECT_EQ(page->DefaultButton(), page->btnFinish);
    // findChildren is recursive, so exactly one push button anywhere on the page passes.
    EXPECT_EQ(page->findChildren<QPushButton*>().size(), 1u) << "no other buttons";
    EXPECT_FALSE(page->Picture1->pixmap().isNull());
    page->btnFinish->click();
    // One click must end the program exactly once and leave no form loaded.
    EXPECT_EQ(harness.programEnds, 1);
    EXPECT_EQ(harness.LoadedCount(), 0u);
}

TEST(ScreenshotTool, DrawsTheAgreementAsTheLivePageShowsIt) {
    // Wrapped to the box's width, the agreement needs no horizontal scroll bar; drawn before the
    // wrapping has settled, the picture showed one.
    FormHarness harness("install");
    auto* page = SwitchTo<frmStepMain>(nullptr);
    // Settle runs first so the scroll bars reflect the wrapped text.
    testing_support::ScreenshotTool::Settle(*page);
    EXPECT_FALSE(page->Text1->horizontalScrollBar()->isVisible());
    // The long licence text still needs vertical scrolling after wrapping.
    EXPECT_TRUE(page->Text1->verticalScrollBar()->isVisible());
}

}  // namespace
