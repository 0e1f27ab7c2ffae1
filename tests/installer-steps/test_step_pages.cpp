// Steps 3 to 6 as windows: captions, the common buttons, Step 3's places, and no caption cut off.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <string>
#include <vector>

#include "common/twips.h"
#include "installer/frmStep3.h"
#include "installer/frmStep4.h"
#include "installer/frmStep5.h"
#include "installer/frmStep6.h"
#include "support/form_harness.h"
#include "support/machine_prefix.h"

using testing_support::CutOffControls;
using testing_support::FormHarness;

namespace {

// One row per wizard page: open switches to the page and returns it, caption is the exact window
// title expected, and boxes names the page's line edits in the order the test expects them down
// the window, checked by strictly growing y.
struct PageCase {
    const char* name;
    std::function<WizardPage*()> open;
    const char* caption;
    std::vector<const char*> boxes;  // text boxes, top to bottom
};

// The table is a function-local static, so the test body and the name generator at the
// instantiation read the same four entries; index i of the parameter range picks entry i.
const std::vector<PageCase>& Pages() {
    static const std::vector<PageCase> pages = {
        {"Step3",
         [] { return SwitchTo<frmStep3>(nullptr); },
         "Orvane v2.0 - Step 3",
         {"editUsername", "editPassword"}},
        {"Step4",
         [] { return SwitchTo<frmStep4>(nullptr); },
         "Orvane v2.0 - Step 4",
         {"editLogin", "editUsername", "editPassword", "editPassword2", "editEmail"}},
        {"Step5",
         [] { return SwitchTo<frmStep5>(nullptr); },
         "Orvane v2.0 - Step 5",
         {"editLogin", "editPassword", "editPort"}},
        {"Step6",
         [] { return SwitchTo<frmStep6>(nullptr); },
         "Orvane v2.0 - Step 6",
         {"editWeb", "editRealServer", "editSMTP"}},
    };
    return pages;
}

class StepPage : public ::testing::TestWithParam<std::size_t> {};

TEST_P(StepPage, CaptionButtonsAndNothingCutOff) {
    // The machine and the harness are set up before the page is opened and are destroyed in
    // reverse order at the end of the test.
    testing_support::ScopedMachine machine;
    FormHarness harness("install");
    const PageCase& page = Pages()[GetParam()];
    WizardPage* window = page.open();
    EXPECT_EQ(window->windowTitle(), page.caption);
    // All three buttons share top 3720, width 1150 and height 320 twips; their lefts step by 1320
    // twips, so Cancel at 2400 ends at 3550, 170 twips before Back.
    const struct {
        const char* name;
        const char* text;
        int left;
    } buttons[] = {
        {"btnCancel", "Cancel", 2400}, {"btnBack", "< &Back", 3720}, {"btnNext", "&Next  >", 5040}};
    for (const auto& b : buttons) {
        auto* button = window->findChild<QPushButton*>(QLatin1String(b.name));
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->text(), b.text);
        EXPECT_EQ(button->geometry(), TwipsRect(b.left, 3720, 1150, 320)) << b.name;
    }
    // Next must be the page's default button, the one Enter presses when no other button has
    // focus.
    EXPECT_EQ(window->DefaultButton(), window->findChild<QPushButton*>(QStringLiteral("btnNext")));
    // Starting at -1 lets a first box at y 0 still pass the strictly-greater check.
    int lastTop = -1;
    for (const char* name : page.boxes) {
        auto* box = window->findChild<QLineEdit*>(QLatin1String(name));
        ASSERT_NE(box, nullptr) << name;
        EXPECT_GT(box->y(), lastTop) << name;
        lastTop = box->y();
        // rfind with start 0 only matches at the front, so this is a prefix test: editPassword and
        // editPassword2 must mask input, every other box echoes normally.
        const bool secret = std::string(name).rfind("editPassword", 0) == 0;
        EXPECT_EQ(box->echoMode(), secret ? QLineEdit::Password : QLineEdit::Normal) << name;
    }
    // Comparing with an empty vector makes a failure print the names of the cut-off controls.
    EXPECT_EQ(CutOffControls(*window), std::vector<std::string>{});
}

// Range is half-open, so 0 to 3 covers the four pages; a page added to Pages() also needs the
// upper bound raised. Test names take the case name, such as Step3.
INSTANTIATE_TEST_SUITE_P(Pages, StepPage, ::testing::Range<std::size_t>(0, 4),
                         [](const auto& info) { return std::string(Pages()[info.param].name); });

TEST(Step3Page, ControlsStandWhereTheTwipsSay) {
    testing_support::ScopedMachine machine;
    FormHarness harness("install");
    auto* page = SwitchTo<frmStep3>(nullptr);
    // Sizes and places are given in twips and converted by TwipsSize and TwipsRect, so the
    // expected geometry follows whatever scale those helpers use.
    EXPECT_EQ(page->size(), TwipsSize(6570, 4185));
    const struct {
        const char* name;
        int left, top, width, height;
    } places[] = {{"Label1", 2040, 240, 4815, 255},        {"Label2", 2040, 720, 975, 255},
                  {"editUsername", 3480, 720, 2895, 285},  {"Label3", 2040, 1200, 855, 255},
                  {"editPassword", 3480, 1200, 2895, 285}, {"Label5", 2040, 1680, 975, 255},
                  {"Label4_0", 2040, 1920, 4335, 735},     {"Label4_1", 2040, 2640, 4335, 735}};
    for (const auto& p : places) {
        auto* control = page->findChild<QWidget*>(QLatin1String(p.name));
        ASSERT_NE(control, nullptr) << p.name;
        EXPECT_EQ(control->geometry(), TwipsRect(p.left, p.top, p.width, p.height)) << p.name;
    }
    // Of these labels only Label5's weight is checked, and the user box must open holding root.
    EXPECT_TRUE(page->Label5->font().bold());
    EXPECT_EQ(page->editUsername->text(), "root");
}

}  // namespace
