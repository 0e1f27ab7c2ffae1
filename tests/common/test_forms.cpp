/*
 * Tests the form layer on a FormHarness titled "forms". SwitchTo first loads the new page hidden
 * and lets the caller set its boxes; only then does it show that page and unload the caller. The
 * program ends only when the last form or counted dialog goes, and it ends once. Enter presses the
 * focused command button, otherwise an enabled default button, and Cancel and Back take the focus
 * only from the user. NotingForm subclasses write their load and unload steps to a shared journal,
 * which each test clears. Twips conversion, message boxes and the queue of modal dialog answers
 * are covered as well.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <string>
#include <vector>

#include "common/edit_box.h"
#include "common/form.h"
#include "common/message_box.h"
#include "common/message_box_qt.h"
#include "common/modal_dialog.h"
#include "common/twips.h"
#include "support/form_harness.h"

using testing_support::FormHarness;

namespace {

// A function-local static, so every form writes to one list that lives as long as the process.
// FormsTest::SetUp clears it, and some tests clear it again after their first page so that only
// the steps under test remain.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

// A form that notes its load step and its unloading in the journal.
class NotingForm : public Form {
public:
    void Load() override { Journal().push_back("load " + name); }
    // Each subclass sets this in its constructor; "?" would mark a form that never did.
    std::string name = "?";
    std::string box;  // set by a page switch's caller

protected:
    void Unloading() override { Journal().push_back("unload " + name); }
};

class PageA : public NotingForm {
public:
    PageA() { name = "A"; }
};
class PageB : public NotingForm {
public:
    PageB() { name = "B"; }
    // Also records whether the page is visible during its load step, which shows that load comes
    // before show.
    void Load() override {
        NotingForm::Load();
        Journal().push_back(std::string("B visible at load: ") + (isVisible() ? "yes" : "no"));
    }
};

// A form whose closing opens another form, as the search window opens Step 2.
class OpensOnClose : public NotingForm {
public:
    OpensOnClose() { name = "C"; }

protected:
    // The journal entry is written before the new page is opened, so the unload step comes before
    // PageB's load.
    void Unloading() override {
        NotingForm::Unloading();
        SwitchTo<PageB>(nullptr);
    }
};

class FormsTest : public ::testing::Test {
protected:
    void SetUp() override { Journal().clear(); }
    FormHarness harness{"forms"};
};

TEST(TwipsTest, FifteenTwipsToAPixel) {
    // Fifteen twips make a pixel, rounded to the nearest: 1150 / 15 is about 76.7, giving 77, and
    // 320 / 15 is about 21.3, giving 21.
    EXPECT_EQ(TwipsRect(240, 3720, 1150, 320), QRect(16, 248, 77, 21));
    EXPECT_EQ(TwipsSize(6600, 4200), QSize(440, 280));
    // 7 / 15 is about 0.47 and rounds down to 0, while 8 / 15 is about 0.53 and rounds up to 1.
    EXPECT_EQ(TwipsToPixels(7), 0);
    EXPECT_EQ(TwipsToPixels(8), 1);
}

TEST_F(FormsTest, SwitchLoadsSetsBoxesShowsThenUnloadsTheCurrentPage) {
    auto* a = SwitchTo<PageA>(nullptr);
    // Cleared after A is loaded, so A's own load step stays out of the expected journal.
    Journal().clear();
    auto* b = SwitchTo<PageB>(a, [](PageB& page) {
        Journal().push_back("set boxes");
        page.box = "from caller";
    });
    // B loads hidden, then the caller's setup runs, and A is unloaded only after that. This is why
    // one form stays loaded and the program never ends.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"load B", "B visible at load: no", "set boxes",
                                                   "unload A"}));
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(b->box, "from caller");
    EXPECT_EQ(harness.LoadedCount(), 1u);
    EXPECT_EQ(harness.programEnds, 0);
}

TEST_F(FormsTest, CloseThenShowStillKeepsTheProgramAlive) {
    auto* a = SwitchTo<PageA>(nullptr);
    // Closing A before B is shown still does not end the program.
    auto* b = SwitchTo<PageB>(a, SwitchOrder::CloseThenShow);
    EXPECT_EQ(harness.programEnds, 0);
    EXPECT_TRUE(b->isVisible());
}

TEST_F(FormsTest, TheProgramEndsWhenTheLastFormIsUnloaded) {
    auto* a = SwitchTo<PageA>(nullptr);
    auto* b = SwitchTo<PageB>(nullptr);
    // Closing A leaves B loaded, so the program goes on.
    a->close();  // the close box
    EXPECT_EQ(harness.programEnds, 0);
    b->Unload();
    EXPECT_EQ(harness.programEnds, 1);
    EXPECT_EQ(harness.LoadedCount(), 0u);
}

TEST_F(FormsTest, AFormThatOpensAnotherWhileClosingDoesNotEndTheProgram) {
    auto* c = SwitchTo<OpensOnClose>(nullptr);
    // Unloading C opens PageB from within its unload step, so one form is loaded again and the
    // program keeps running.
    c->Unload();
    EXPECT_EQ(harness.programEnds, 0);
    ASSERT_NE(harness.Find<PageB>(), nullptr);
    EXPECT_TRUE(harness.Find<PageB>()->isVisible());
}

TEST_F(FormsTest, EndProgramUnloadsEveryFormAndEndsOnce) {
    SwitchTo<PageA>(nullptr);
    SwitchTo<PageB>(nullptr);
    Form::EndProgram();
    EXPECT_EQ(harness.LoadedCount(), 0u);
    EXPECT_EQ(harness.programEnds, 1);
}

TEST_F(FormsTest, EnterPressesTheDefaultButtonOnlyWhileItIsEnabled) {
    auto* a = SwitchTo<PageA>(nullptr);
    auto* button = new QPushButton(a);
    button->show();
    a->SetDefaultButton(button);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    // The Return key is sent to the form itself, not to the button, and the form presses its
    // default button.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(a, &enter);
    EXPECT_EQ(clicks, 1);
    // A disabled default button is not pressed, so the count stays at one.
    button->setEnabled(false);
    QCoreApplication::sendEvent(a, &enter);
    EXPECT_EQ(clicks, 1);
}

// A window with one control of every kind, a command button besides the default one, and a
// record of which button each Enter pressed.
template <class Window>
struct EnterWindow {
    EnterWindow() {
        window->SetDefaultButton(next);
        int top = 0;
        // The controls are stacked 24 pixels apart and 20 high, so none overlaps another.
        for (QWidget* w : std::initializer_list<QWidget*>{box, check, option, list, other, next}) {
            w->setGeometry(0, top, 100, 20);
            top += 24;
        }
        // Gives the list one row, so there is an entry in focus when Enter is pressed.
        list->addItem(QStringLiteral("row"));
        QObject::connect(other, &QPushButton::clicked, [this] { pressed.push_back("other"); });
        QObject::connect(next, &QPushButton::clicked, [this] { pressed.push_back("next"); });
        window->show();
    }
    Window* window = new Window();
    EditBox* box = new EditBox(window);
    QCheckBox* check = new QCheckBox(QStringLiteral("check"), window);
    QRadioButton* option = new QRadioButton(QStringLiteral("option"), window);
    QListWidget* list = new QListWidget(window);
    QPushButton* other = new QPushButton(QStringLiteral("other"), window);
    QPushButton* next = new QPushButton(QStringLiteral("next"), window);
    std::vector<std::string> pressed;
};

// Focuses each control in turn and presses Enter on it. Only the other command button takes Enter
// itself; everything else, including the default button, leads to "next".
template <class Window>
void ExpectTheEnterRule(EnterWindow<Window>& w) {
    const struct {
        QWidget* control;
        const char* pressed;
    } cases[] = {
        {w.box, "next"},  {w.check, "next"}, {w.option, "next"},
        {w.list, "next"}, {w.next, "next"},  {w.other, "other"},  // a focused button takes it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control->metaObject()->className());
        w.pressed.clear();
        FormHarness::PressEnterOn(c.control);
        EXPECT_EQ(w.pressed, std::vector<std::string>{c.pressed});
    }
    // Without a default button that may be pressed, Enter in a box presses nothing.
    w.next->setEnabled(false);
    w.pressed.clear();
    FormHarness::PressEnterOn(w.box);
    EXPECT_TRUE(w.pressed.empty());
}

TEST_F(FormsTest, EnterPressesTheFocusedCommandButtonElseTheDefaultButton) {
    EnterWindow<PageA> w;
    ExpectTheEnterRule(w);
}

TEST_F(FormsTest, ADialogFollowsTheSameEnterRule) {
    EnterWindow<Dialog> w;
    ExpectTheEnterRule(w);
    // Escape keeps its meaning: it closes the dialog.
    FormHarness::PressEnterOn(w.box);
    QTest::keyClick(w.box, Qt::Key_Escape);
    EXPECT_FALSE(w.window->isVisible());
    delete w.window;
}

// A page of the wizard's shape without a box: Cancel and Back, which take the focus only from the
// user, and Next, the default button; a record of which button each key pressed.
struct ButtonsPage {
    // Cancel and Back are registered so that they take the focus only through the user. The
    // buttons are shown after the page, and each click records the button's caption.
    ButtonsPage() {
        window->TakesFocusOnlyFromUser(cancel);
        window->TakesFocusOnlyFromUser(back);
        window->SetDefaultButton(next);
        int left = 0;
        for (QPushButton* b : {cancel, back, next}) {
            b->setGeometry(left, 0, 60, 20);
            b->show();  // made after the page was shown
            left += 64;
            QObject::connect(b, &QPushButton::clicked,
                             [this, b] { pressed.push_back(b->text().toStdString()); });
        }
        window->resize(200, 40);
    }
    // SwitchTo gives a loaded page with no caller, so tests that build pages in a loop unload each
    // one at the end of the round.
    PageA* window = SwitchTo<PageA>(nullptr);
    QPushButton* cancel = new QPushButton(QStringLiteral("cancel"), window);
    QPushButton* back = new QPushButton(QStringLiteral("back"), window);
    QPushButton* next = new QPushButton(QStringLiteral("next"), window);
    std::vector<std::string> pressed;
};

TEST_F(FormsTest, WithNothingToFocusTheFormKeepsTheFocusAndEnterPressesNothing) {
    ButtonsPage page;
    page.next->setEnabled(false);
    ASSERT_TRUE(FormHarness::Activate(page.window));
    // With Next disabled and the other buttons refusing automatic focus, the form keeps the focus
    // itself.
    EXPECT_EQ(QApplication::focusWidget(), page.window);
    FormHarness::Type(page.window, Qt::Key_Return);
    // Activating the window again keeps the focus on the form.
    ASSERT_TRUE(FormHarness::ComeBackTo(page.window));
    EXPECT_EQ(QApplication::focusWidget(), page.window);
    FormHarness::Type(page.window, Qt::Key_Return);
    EXPECT_EQ(page.pressed, std::vector<std::string>{});

    // Next, enabled, takes the focus; Enter presses it.
    page.next->setEnabled(true);
    // Enabling Next moves the focus to it at once.
    EXPECT_EQ(QApplication::focusWidget(), page.next);
    ASSERT_TRUE(FormHarness::ComeBackTo(page.window));
    EXPECT_EQ(QApplication::focusWidget(), page.next);
    FormHarness::Type(page.window, Qt::Key_Return);
    EXPECT_EQ(page.pressed, std::vector<std::string>{"next"});
}

TEST_F(FormsTest, CancelOrBackThatTheUserFocusedTakesEnterAndKeepsTheFocus) {
    const struct {
        bool nextEnabled;
        std::vector<Qt::Key> keys;  // before Enter
        const char* pressed;
    } cases[] = {
        {false, {Qt::Key_Tab}, "cancel"},
        {false, {Qt::Key_Tab, Qt::Key_Tab}, "back"},
        {true, {Qt::Key_Tab}, "cancel"},  // from Next, round to the first
        {true, {Qt::Key_Backtab}, "back"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pressed);
        ButtonsPage page;
        page.next->setEnabled(c.nextEnabled);
        ASSERT_TRUE(FormHarness::Activate(page.window));
        for (Qt::Key key : c.keys)
            FormHarness::Type(page.window, key);
        // Coming back to the window keeps the button the user focused, and Enter presses that
        // button.
        ASSERT_TRUE(FormHarness::ComeBackTo(page.window));
        FormHarness::Type(page.window, Qt::Key_Return);
        EXPECT_EQ(page.pressed, std::vector<std::string>{c.pressed});
        page.window->Unload();
    }
}

TEST_F(FormsTest, AControlThatLosesTheFocusByBeingDisabledOrHiddenHandsItToNeitherCancelNorBack) {
    for (const bool hide : {false, true}) {
        SCOPED_TRACE(hide ? "hidden" : "disabled");
        ButtonsPage page;
        ASSERT_TRUE(FormHarness::Activate(page.window));
        ASSERT_EQ(QApplication::focusWidget(), page.next);
        if (hide)
            page.next->hide();
        else
            page.next->setEnabled(false);
        // Focus lost through disabling or hiding goes to the form, not to Cancel or Back, which
        // take it only from the user.
        EXPECT_EQ(QApplication::focusWidget(), page.window);
        FormHarness::Type(page.window, Qt::Key_Return);
        EXPECT_EQ(page.pressed, std::vector<std::string>{});
        page.window->Unload();
    }
}

TEST_F(FormsTest, ACountedDialogKeepsTheProgramRunningUntilItCloses) {
    for (const bool accept : {true, false}) {
        auto* page = SwitchTo<PageA>(nullptr);
        auto* dialog = new Dialog(page);
        dialog->CountAsProgramWindow();
        // Passing the current window flags keeps it a top-level dialog once it has no parent, so
        // it stays open when its page is unloaded.
        dialog->setParent(nullptr, dialog->windowFlags());  // outlives its page
        dialog->show();
        // The count is taken before the page goes, so each round checks exactly one end.
        const int ends = harness.programEnds;
        page->Unload();
        EXPECT_EQ(harness.programEnds, ends) << "the dialog is open";
        if (accept)
            dialog->accept();
        else
            dialog->close();  // its close box
        EXPECT_EQ(harness.programEnds, ends + 1);
        // Deleting an already closed counted dialog does not end the program a second time.
        delete dialog;
        EXPECT_EQ(harness.programEnds, ends + 1) << "it ends once";
    }
    // Ending the program closes a counted dialog as well, and ends once.
    SwitchTo<PageA>(nullptr);
    // QPointer lets the test see whether EndProgram destroyed the dialog before it is deleted
    // here.
    QPointer<Dialog> dialog = new Dialog();
    dialog->CountAsProgramWindow();
    dialog->show();
    const int ends = harness.programEnds;
    Form::EndProgram();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(harness.programEnds, ends + 1);
    delete dialog.data();
}

TEST_F(FormsTest, PlainMessagesCarryTheProgramTitleAndNoIcon) {
    // With no caption given, the message carries the program title and no icon.
    ShowMessage("first");
    ShowMessage("second", "other", MessageIcon::Critical);
    ASSERT_EQ(harness.messages.size(), 2u);
    EXPECT_EQ(harness.messages[0].text, "first");
    EXPECT_EQ(harness.messages[0].caption, "forms");
    EXPECT_EQ(harness.messages[0].icon, MessageIcon::None);
    EXPECT_EQ(harness.messages[1].caption, "other");
    EXPECT_EQ(harness.messages[1].icon, MessageIcon::Critical);
}

TEST_F(FormsTest, ModalDialogsAreHandedToTheTestInOrder) {
    std::vector<int> seen;
    // Answers are used in the order they were queued, one per dialog. The second answer neither
    // accepts nor rejects, and the third dialog finds the queue empty and is rejected.
    harness.OnNextDialog([&](QDialog& d) {
        seen.push_back(1);
        d.accept();
    });
    harness.OnNextDialog([&](QDialog&) { seen.push_back(2); });
    QDialog first;
    ShowModal(first);
    EXPECT_EQ(first.result(), QDialog::Accepted);
    QDialog second;
    ShowModal(second);
    QDialog third;  // no action left: cancelled
    ShowModal(third);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_EQ(third.result(), QDialog::Rejected);
    // Every modal dialog shown is counted, including one that had no answer.
    EXPECT_EQ(harness.dialogsShown, 3);
}

}  // namespace

namespace {

TEST_F(FormsTest, EndingTheProgramRunsNoUnloadStepThatWouldOpenAPage) {
    SwitchTo<OpensOnClose>(nullptr);
    // Ending the program leaves no form loaded and ends it once, even though C's unload step would
    // open PageB.
    Form::EndProgram();
    EXPECT_EQ(harness.LoadedCount(), 0u);
    EXPECT_EQ(harness.programEnds, 1);
}

}  // namespace

namespace {

// A page whose load step fails and closes it, as a page that cannot find its file does.
class FailsToLoad : public NotingForm {
public:
    FailsToLoad() { name = "F"; }
    void Load() override {
        NotingForm::Load();
        // Unloads the page from within its own load step.
        Unload();
    }
};

TEST_F(FormsTest, APageThatUnloadsInItsLoadStepIsNeverShownAndTheSwitchStillClosesTheCaller) {
    auto* a = SwitchTo<PageA>(nullptr);
    Journal().clear();
    bool boxesSet = false;
    // The switch gives nullptr and never runs the caller's setup, but still unloads A. That leaves
    // no form loaded, so the program ends.
    EXPECT_EQ(SwitchTo<FailsToLoad>(a, [&](FailsToLoad&) { boxesSet = true; }), nullptr);
    EXPECT_FALSE(boxesSet);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"load F", "unload F", "unload A"}));
    EXPECT_EQ(harness.LoadedCount(), 0u);
    EXPECT_EQ(harness.programEnds, 1);
    // Lets pending events run before the check that no top-level window is visible.
    QCoreApplication::processEvents();
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
}

}  // namespace

namespace {

// The real handler shows a modal OK-only box; the test answers it from inside its event loop.
TEST(QtMessageBoxes, ShowAModalOkOnlyBoxWithTheCaptionAndIcon) {
    // The harness's handler is set aside, and the real one is installed; the previous handler is
    // restored before the checks.
    const MessageBoxHandler previous = SetMessageBoxHandler({});
    SetProgramTitle("install");
    UseQtMessageBoxes();
    struct Seen {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
    };
    std::vector<Seen> seen;
    // ShowMessage blocks in the box's modal loop, so a timer is scheduled first. It fires inside
    // that loop, records the box and clicks OK.
    auto answer = [&] {
        QTimer::singleShot(50, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seen.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
            box->button(QMessageBox::Ok)->click();
        });
    };
    answer();
    ShowMessage("Drive not accessable");
    answer();
    ShowMessage("Missing package", "TAVIK-Setup", MessageIcon::Critical);
    SetMessageBoxHandler(previous);

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].title, "install");
    EXPECT_EQ(seen[0].text, "Drive not accessable");
    EXPECT_EQ(seen[0].icon, QMessageBox::NoIcon);
    // The box offers OK and no other button.
    EXPECT_EQ(seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(seen[1].title, "TAVIK-Setup");
    EXPECT_EQ(seen[1].icon, QMessageBox::Critical);
}

}  // namespace
