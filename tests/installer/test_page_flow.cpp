// Next, Back and Cancel on the licence agreement, Step 1, the search window and Step 2.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include "common/dlgFolderPick.h"
#include "common/edit_box.h"
#include "installer/frmCopyFiles.h"
#include "installer/frmSearchApache.h"
#include "installer/frmStep1.h"
#include "installer/frmStep2.h"
#include "installer/frmStepMain.h"
#include "installer_fixture.h"
#include "platform/paths.h"

namespace {

// Each helper reaches its page by clicking through the real wizard rather than opening it
// directly, so Next's handlers run along the way.
class PageFlow : public testing_support::InstallerTest {
protected:
    frmStepMain* Start() { return SwitchTo<frmStepMain>(nullptr); }

    // Accepts the agreement and presses Next; the result comes from harness.Find and is null if
    // Step 1 never loaded, which is why callers assert on it.
    frmStep1* ToStep1() {
        frmStepMain* agreement = Start();
        agreement->Option1->click();
        agreement->btn_Next->click();
        return harness.Find<frmStep1>();
    }

    // The globals are set before Step 1 is reached, so its Next, seeing a known web root, goes
    // straight to Step 2, which fills its boxes from these values.
    frmStep2* ToStep2WithKnownFolders() {
        Globals().WebRootDir = "C:\\Apache\\htdocs";
        Globals().CgiDir = "C:\\Apache\\cgi-bin";
        Globals().StreamServerDir = "C:\\Program Files\\Real\\Helix Server";
        ToStep1()->btnNext->click();
        return harness.Find<frmStep2>();
    }
};

TEST_F(PageFlow, AgreementOpensWithNeitherOptionAndTheWholeText) {
    frmStepMain* page = Start();
    EXPECT_EQ(page->windowTitle(), "Orvane v2.0 - Agreement");
    EXPECT_FALSE(page->Option1->isChecked());
    EXPECT_FALSE(page->Option2->isChecked());
    EXPECT_TRUE(page->Text1->isReadOnly());
    const QString text = page->Text1->toPlainText();
    // The text length is checked against a range rather than an exact count, along with the listed
    // section headings, to show the whole licence was loaded.
    EXPECT_GT(text.size(), 9000);
    EXPECT_LT(text.size(), 10000);
    for (const char* section : {"GRANT OF LICENSE", "OTHER RIGHTS AND LIMITATIONS", "UPGRADES",
                                "OWNERSHIP RIGHTS", "DUAL-MEDIA", "PRODUCT SUPPORT"}) {
        EXPECT_TRUE(text.contains(QLatin1String(section))) << section;
    }
    // The agreement has neither a picture nor a Back button.
    EXPECT_EQ(page->Picture1, nullptr);
    EXPECT_EQ(page->findChild<QPushButton*>(QStringLiteral("btnBack")), nullptr);
}

TEST_F(PageFlow, AgreementNextWithNoOptionDoesNothing) {
    frmStepMain* page = Start();
    page->btn_Next->click();
    // With no option chosen, Next leaves the same page shown, loads nothing else, shows no message
    // and does not end the program.
    EXPECT_EQ(harness.Find<frmStepMain>(), page);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(harness.LoadedCount(), 1u);
    EXPECT_TRUE(harness.messages.empty());
    EXPECT_EQ(harness.programEnds, 0);
}

TEST_F(PageFlow, NotAcceptingEndsTheProgramWithoutAnotherWindow) {
    frmStepMain* page = Start();
    // Option2 is the "do not accept" choice; with it, Next ends the program with nothing left
    // loaded.
    page->Option2->click();
    page->btn_Next->click();
    EXPECT_EQ(harness.LoadedCount(), 0u);
    EXPECT_EQ(harness.programEnds, 1);
    EXPECT_TRUE(harness.messages.empty());
}

TEST_F(PageFlow, AgreementCancelEndsTheProgram) {
    Start()->btn_Cancel->click();
    EXPECT_EQ(harness.LoadedCount(), 0u);
    EXPECT_EQ(harness.programEnds, 1);
}

TEST_F(PageFlow, AcceptingOpensStep1WithApacheChosen) {
    frmStep1* step1 = ToStep1();
    ASSERT_NE(step1, nullptr);
    // A count of one means the agreement was unloaded when Step 1 opened.
    EXPECT_EQ(harness.LoadedCount(), 1u) << "the agreement page is closed";
    EXPECT_TRUE(step1->isVisible());
    EXPECT_EQ(step1->windowTitle(), "Orvane v2.0 - Step 1");
    EXPECT_TRUE(step1->radioApache->isChecked());
    EXPECT_FALSE(step1->radioIIS->isEnabled());
}

TEST_F(PageFlow, Step1BackShowsTheAgreementAfreshAndAcceptingAgainReturns) {
    ToStep1()->btnBack->click();
    frmStepMain* agreement = harness.Find<frmStepMain>();
    ASSERT_NE(agreement, nullptr);
    EXPECT_EQ(harness.LoadedCount(), 1u);
    // Both options are cleared, showing a fresh agreement page rather than the earlier one.
    EXPECT_FALSE(agreement->Option1->isChecked());
    EXPECT_FALSE(agreement->Option2->isChecked());
    agreement->Option1->click();
    agreement->btn_Next->click();
    ASSERT_NE(harness.Find<frmStep1>(), nullptr);
    EXPECT_TRUE(harness.Find<frmStep1>()->radioApache->isChecked());
}

TEST_F(PageFlow, Step1NextSearchesOnlyWhileNoWebRootIsKnown) {
    ToStep1()->btnNext->click();
    frmSearchApache* search = harness.Find<frmSearchApache>();
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->isVisible());
    // The search window starts its timer at a one-second interval as soon as it is shown.
    EXPECT_TRUE(search->Timer1.isActive());
    EXPECT_EQ(search->Timer1.interval(), 1000);
    EXPECT_EQ(harness.LoadedCount(), 1u) << "Step 1 is closed";

    // Once a web root is known, Step 1 goes straight to Step 2.
    search->Unload();
    harness.Find<frmStep2>()->Unload();
    // Any non-empty web root is enough to skip the search.
    Globals().WebRootDir = "C:\\web";
    ToStep1()->btnNext->click();
    EXPECT_EQ(harness.Find<frmSearchApache>(), nullptr);
    ASSERT_NE(harness.Find<frmStep2>(), nullptr);
    EXPECT_EQ(harness.LoadedCount(), 1u);
}

TEST_F(PageFlow, Step1CancelEndsTheProgram) {
    ToStep1()->btnCancel->click();
    EXPECT_EQ(harness.LoadedCount(), 0u);
    EXPECT_EQ(harness.programEnds, 1);
}

TEST_F(PageFlow, Step2ShowsTheGlobals) {
    frmStep2* step2 = ToStep2WithKnownFolders();
    ASSERT_NE(step2, nullptr);
    EXPECT_TRUE(step2->isVisible());
    EXPECT_EQ(step2->editRoot->text(), "C:\\Apache\\htdocs");
    EXPECT_EQ(step2->editCgi->text(), "C:\\Apache\\cgi-bin");
    EXPECT_EQ(step2->editRealServer->text(), "C:\\Program Files\\Real\\Helix Server");
}

TEST_F(PageFlow, Step2BackLosesWhatWasTyped) {
    frmStep2* step2 = ToStep2WithKnownFolders();
    step2->editRoot->setText("D:\\typed");
    step2->editCgi->setText("");
    step2->btnBack->click();
    frmStep1* step1 = harness.Find<frmStep1>();
    ASSERT_NE(step1, nullptr);
    EXPECT_TRUE(step1->radioApache->isChecked());
    // Back leaves the globals untouched, so returning to Step 2 refills the boxes from them and
    // the typed values are lost.
    EXPECT_EQ(Globals().WebRootDir, "C:\\Apache\\htdocs");
    step1->btnNext->click();
    step2 = harness.Find<frmStep2>();
    ASSERT_NE(step2, nullptr);
    EXPECT_EQ(step2->editRoot->text(), "C:\\Apache\\htdocs");
    EXPECT_EQ(step2->editCgi->text(), "C:\\Apache\\cgi-bin");
}

TEST_F(PageFlow, Step2NextStoresTheBoxesAsTheyStandAndOpensTheCopyPage) {
    frmStep2* step2 = ToStep2WithKnownFolders();
    step2->editRoot->setText(" C:\\My Web\\ ");
    step2->editCgi->setText("");
    step2->editRealServer->setText("relative\\rs");
    step2->btnNext->click();
    // Next stores the text verbatim: surrounding spaces and trailing backslash kept, the empty box
    // accepted, the relative path not expanded.
    EXPECT_EQ(Globals().WebRootDir, " C:\\My Web\\ ");
    EXPECT_EQ(Globals().CgiDir, "");
    EXPECT_EQ(Globals().StreamServerDir, "relative\\rs");
    frmCopyFiles* copy = harness.Find<frmCopyFiles>();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isVisible());
    EXPECT_EQ(harness.LoadedCount(), 1u);
}

TEST_F(PageFlow, EnterInABoxPressesNext) {
    frmStep2* step2 = ToStep2WithKnownFolders();
    step2->editCgi->setText("C:\\typed");
    // Enter in a line edit acts as the default Next button, which stores the typed value before
    // opening the copy page.
    harness.PressEnterOn(step2->editCgi);
    EXPECT_NE(harness.Find<frmCopyFiles>(), nullptr);
    EXPECT_EQ(Globals().CgiDir, "C:\\typed");
}

TEST_F(PageFlow, EnterOnAFocusedButtonPressesThatButtonNotNext) {
    // "...": the folder picker opens, the copy does not start.
    frmStep2* step2 = ToStep2WithKnownFolders();
    // Enter on a focused button presses that button; dialogsShown counting one shows the folder
    // picker opened.
    harness.PressEnterOn(step2->btnBrowseCgi);
    EXPECT_EQ(harness.dialogsShown, 1);
    EXPECT_EQ(harness.Find<frmStep2>(), step2);
    EXPECT_EQ(harness.Find<frmCopyFiles>(), nullptr);
    // Enter on Back returns to Step 1 without starting the copy.
    harness.PressEnterOn(step2->btnBack);
    ASSERT_NE(harness.Find<frmStep1>(), nullptr);
    EXPECT_EQ(harness.Find<frmCopyFiles>(), nullptr);
    harness.Find<frmStep1>()->btnNext->click();
    step2 = harness.Find<frmStep2>();
    ASSERT_NE(step2, nullptr);
    // Enter on Cancel ends the program, again without the copy page.
    harness.PressEnterOn(step2->btnCancel);
    EXPECT_EQ(harness.programEnds, 1);
    EXPECT_EQ(harness.Find<frmCopyFiles>(), nullptr);
}

TEST_F(PageFlow, EnterOnTheAgreementsControlsPressesNext) {
    frmStepMain* page = Start();
    page->Option1->click();
    // Even the read-only licence box passes Enter on to Next once Option1 is chosen.
    harness.PressEnterOn(page->Text1);
    ASSERT_NE(harness.Find<frmStep1>(), nullptr);
    harness.PressEnterOn(harness.Find<frmStep1>()->radioApache);
    // Step 1 has no web root here, so its Next opens the search window.
    EXPECT_NE(harness.Find<frmSearchApache>(), nullptr);
}

TEST_F(PageFlow, CtrlEndAndCtrlHomeTakeTheAgreementsCaretAndViewToItsEndAndStart) {
    frmStepMain* page = Start();
    ASSERT_TRUE(testing_support::FormHarness::Activate(page));
    // The short wait gives focus time to settle on the licence box.
    harness.Wait(50);
    ASSERT_EQ(QApplication::focusWidget(), page->Text1) << "the box takes the focus by itself";
    const QScrollBar* bar = page->Text1->verticalScrollBar();
    // A positive maximum is needed, or the end-and-start scroll checks would pass trivially.
    ASSERT_GT(bar->maximum(), 0);
    const QString text = page->Text1->toPlainText();

    testing_support::FormHarness::Type(page, Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(page->Text1->textCursor().atEnd());
    EXPECT_EQ(bar->value(), bar->maximum());
    testing_support::FormHarness::Type(page, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_TRUE(page->Text1->textCursor().atStart());
    EXPECT_EQ(bar->value(), 0);

    // Still read-only; Enter still goes to Next.
    testing_support::FormHarness::Type(page, Qt::Key_X);
    // Typing and Delete leave the read-only text unchanged.
    testing_support::FormHarness::Type(page, Qt::Key_Delete);
    EXPECT_EQ(page->Text1->toPlainText(), text);
    page->Option1->setChecked(true);
    testing_support::FormHarness::Type(page, Qt::Key_Return);
    EXPECT_NE(harness.Find<frmStep1>(), nullptr);
}

TEST_F(PageFlow, BoxesFilledByTheWizardShowTheStartOfTheirText) {
    // A path far longer than the boxes shows, placed in all three globals.
    Globals().WebRootDir = "C:\\Program Files\\Apache Group\\Apache\\htdocs\\a very long tail";
    Globals().CgiDir = Globals().WebRootDir;
    Globals().StreamServerDir = Globals().WebRootDir;
    ToStep1()->btnNext->click();
    frmStep2* step2 = harness.Find<frmStep2>();
    ASSERT_NE(step2, nullptr);
    for (QLineEdit* box : step2->findChildren<QLineEdit*>()) {
        // A cursor at 0 keeps the start of the path in view; every line edit must also be an
        // EditBox.
        EXPECT_EQ(box->cursorPosition(), 0) << box->objectName().toStdString();
        EXPECT_NE(dynamic_cast<EditBox*>(box), nullptr) << box->objectName().toStdString();
    }
}

TEST_F(PageFlow, Step2CancelEndsTheProgram) {
    ToStep2WithKnownFolders()->btnCancel->click();
    EXPECT_EQ(harness.LoadedCount(), 0u);
    EXPECT_EQ(harness.programEnds, 1);
}

TEST_F(PageFlow, EachBrowseButtonFillsOnlyItsOwnBoxAndLeavesTheGlobals) {
    MakeFolder("Setup/Picked");
    // The current directory is set to C:\Setup so each picker opens there.
    ASSERT_FALSE(platform::SetCurrentDirectory("C:\\Setup"));
    frmStep2* step2 = ToStep2WithKnownFolders();
    struct Browse {
        QPushButton* button;
        QLineEdit* box;
        // Index of the box this button serves, used both to compare with step2->path and to index
        // browses.
        int path;
    };
    const Browse browses[] = {{step2->btnBrowseRoot, step2->editRoot, 0},
                              {step2->btnBrowseCgi, step2->editCgi, 1},
                              {step2->btnBrowseRealServer, step2->editRealServer, 2}};
    for (const Browse& b : browses) {
        // Snapshot of all three boxes before this browse, used to prove the other two stay
        // unchanged.
        const QString others[] = {step2->editRoot->text(), step2->editCgi->text(),
                                  step2->editRealServer->text()};
        // The callback runs on the next dialog shown: it checks the starting folder, selects the
        // new one and presses OK.
        harness.OnNextDialog([](QDialog& d) {
            auto& picker = dynamic_cast<dlgFolderPick&>(d);
            EXPECT_EQ(picker.Text1->text(), "C:\\Setup") << "each opening starts there";
            picker.Dir1->SetPath("C:\\Setup\\Picked");
            picker.OKButton->click();
        });
        b.button->click();
        // step2->path records which box the last browse was for.
        EXPECT_EQ(step2->path, b.path);
        EXPECT_EQ(b.box->text(), "C:\\Setup\\Picked");
        for (int i = 0; i < 3; ++i) {
            if (i != b.path) {
                EXPECT_EQ(browses[i].box->text(), others[i]);
            }
        }
    }
    EXPECT_EQ(harness.dialogsShown, 3);
    // Browsing fills only the boxes; the globals still hold what the fixture set.
    EXPECT_EQ(Globals().WebRootDir, "C:\\Apache\\htdocs") << "only Next stores the boxes";
}

TEST_F(PageFlow, BrowseThenCancelOrTheCloseBoxLeavesTheBox) {
    frmStep2* step2 = ToStep2WithKnownFolders();
    // The two callbacks are registered in order for the two clicks: the first dialog is cancelled
    // and the second is shut with its close box, and neither changes the box.
    harness.OnNextDialog([](QDialog& d) { dynamic_cast<dlgFolderPick&>(d).CancelButton->click(); });
    harness.OnNextDialog([](QDialog& d) { d.close(); });
    step2->btnBrowseCgi->click();
    step2->btnBrowseCgi->click();
    EXPECT_EQ(harness.dialogsShown, 2);
    EXPECT_EQ(step2->editCgi->text(), "C:\\Apache\\cgi-bin");
}

}  // namespace
