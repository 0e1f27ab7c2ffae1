// The folder picker on a machine prefix: drive list, folder list, the selected folder, OK and
// Cancel, and drives that cannot be read.
#include "common/dlgFolderPick.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <optional>

#include "platform/files.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "support/current_folder.h"
#include "support/form_harness.h"
#include "support/machine_prefix.h"

namespace {

// Fixture for the folder picker. It builds C:\Setup on a fresh machine prefix, with Alpha (holding
// Inner), beta and .hidden, and makes C:\Setup the current folder. Whatever the dialog's OK
// handler hands back is kept in `chosen`. Members are built in declaration order and destroyed in
// reverse, so the machine exists before the harness and outlives it.
class FolderPick : public ::testing::Test {
protected:
    // Alpha gets a sub-folder so that opening it shows a deeper level, and .hidden checks that
    // hidden folders stay out of the list. The test goes on only if SetCurrentDirectory gives a
    // false value.
    void SetUp() override {
        std::filesystem::create_directories(machine.driveC() / "Setup" / "Alpha" / "Inner");
        std::filesystem::create_directories(machine.driveC() / "Setup" / "beta");
        std::filesystem::create_directories(machine.driveC() / "Setup" / ".hidden");
        ASSERT_FALSE(platform::SetCurrentDirectory("C:\\Setup"));
    }
    // The folder list's entries as shown, without the indent.
    static std::vector<std::string> Shown(const FolderList& list) {
        // Entries are read in list order, so the open folder and those above it come before the
        // sub-folders, the order every expected vector is written in.
        std::vector<std::string> shown;
        for (int i = 0; i < list.count(); ++i) {
            shown.push_back(list.item(i)->text().trimmed().toStdString());
        }
        return shown;
    }

    // Gives the first entry whose trimmed text equals `name`, or nullptr if none does. The name is
    // read as Latin-1, so a single 8-bit byte matches the one character the list shows for it.
    static QListWidgetItem* Entry(const FolderList& list, const char* name) {
        for (int i = 0; i < list.count(); ++i) {
            if (list.item(i)->text().trimmed() == QLatin1String(name))
                return list.item(i);
        }
        return nullptr;
    }

    testing_support::ScopedMachine machine;
    // The harness is titled "install", the caption the drive message is expected to carry.
    testing_support::FormHarness harness{"install"};
    // Only the OK handler fills this, so Cancel and the close box leave it empty.
    std::optional<std::string> chosen;
    dlgFolderPick::OkHandler ok = [this](const std::string& folder) { chosen = folder; };
    // Last, so the current folder is back before the harness and the machine go.
    testing_support::CurrentFolderGuard currentFolder;
};

TEST_F(FolderPick, OpensAtTheCurrentFolderAndOkWithoutTouchingGivesIt) {
    dlgFolderPick dialog(ok);
    EXPECT_EQ(dialog.windowTitle(), "Pick folder");
    EXPECT_EQ(dialog.Text1->text(), "C:\\Setup");
    EXPECT_EQ(dialog.Text1->cursorPosition(), 0) << "a long path shows its start";
    EXPECT_TRUE(dialog.Text1->isReadOnly());
    EXPECT_EQ(dialog.Drive1->currentText(), "c:");
    // Only the folder that is open is shown with the folders above it; the sub-folders follow it.
    EXPECT_EQ(Shown(*dialog.Dir1), (std::vector<std::string>{"C:\\", "Setup", "Alpha", "beta"}))
        << "the open folder with those above it, then its sub-folders; hidden ones not shown";
    dialog.OKButton->click();
    EXPECT_EQ(chosen, "C:\\Setup");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(FolderPick, DoubleClickOpensAFolderAndSingleClickOnlyHighlights) {
    dlgFolderPick dialog(ok);
    QListWidgetItem* alpha = Entry(*dialog.Dir1, "Alpha");
    ASSERT_NE(alpha, nullptr);
    // Highlighting alone changes neither the path box nor the choice.
    dialog.Dir1->setCurrentItem(alpha);  // highlighted
    EXPECT_EQ(dialog.Text1->text(), "C:\\Setup");

    // Emits the double-click signal directly, so no mouse or visible window is needed.
    emit dialog.Dir1->itemDoubleClicked(alpha);
    EXPECT_EQ(dialog.Text1->text(), "C:\\Setup\\Alpha");
    EXPECT_EQ(Shown(*dialog.Dir1), (std::vector<std::string>{"C:\\", "Setup", "Alpha", "Inner"}));
    // Back up to the root through the list's upper part.
    emit dialog.Dir1->itemDoubleClicked(Entry(*dialog.Dir1, "C:\\"));
    EXPECT_EQ(dialog.Text1->text(), "C:\\");
    // The highlight is on Setup, but OK gives the folder that is open, C:\.
    dialog.Dir1->setCurrentItem(Entry(*dialog.Dir1, "Setup"));
    dialog.OKButton->click();
    EXPECT_EQ(chosen, "C:\\");
}

TEST_F(FolderPick, CancelAndTheCloseBoxGiveNothing) {
    {
        dlgFolderPick dialog(ok);
        // Opening beta before Cancel shows that a changed folder is still not handed back.
        emit dialog.Dir1->itemDoubleClicked(Entry(*dialog.Dir1, "beta"));
        dialog.CancelButton->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    {
        dlgFolderPick dialog(ok);
        dialog.show();
        dialog.close();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_FALSE(chosen.has_value());
}

TEST_F(FolderPick, EnterInTheListPressesOkAndOnAFocusedCancelCancels) {
    {
        dlgFolderPick dialog(ok);
        dialog.show();
        // Enter on a focused Cancel cancels instead of pressing OK.
        testing_support::FormHarness::PressEnterOn(dialog.CancelButton);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(chosen.has_value());
    }
    dlgFolderPick dialog(ok);
    dialog.show();
    // Enter in the folder list presses OK with the folder that is open.
    testing_support::FormHarness::PressEnterOn(dialog.Dir1);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(chosen, "C:\\Setup");
}

TEST_F(FolderPick, ADriveThatIsNotReadyStaysOnTheLastGoodDrive) {
    // Drive E is mapped to a folder that is never created, so reading it fails.
    ASSERT_FALSE(platform::MapDrive('e', (machine.path() / "no-medium").string()));
    dlgFolderPick dialog(ok);
    // Alpha is opened first, so the drive has a folder of its own to return to.
    emit dialog.Dir1->itemDoubleClicked(Entry(*dialog.Dir1, "Alpha"));

    dialog.Drive1->setCurrentIndex(dialog.Drive1->findText("e:"));
    EXPECT_EQ(harness.MessageTexts(), std::vector<std::string>{"Drive not accessable"});
    EXPECT_EQ(harness.messages[0].caption, "install");
    EXPECT_EQ(dialog.Drive1->currentText(), "c:");
    // Going back is a drive change of its own: the folder list is on drive C again.
    EXPECT_EQ(dialog.OldDrive, "c:");
    EXPECT_EQ(Shown(*dialog.Dir1).front(), "C:\\");
    dialog.OKButton->click();
    // Only the drive part is checked, so this holds whether the picker comes back to Alpha or to
    // the root.
    EXPECT_EQ(chosen->substr(0, 3), "C:\\");
}

TEST_F(FolderPick, AnotherReadyDriveShowsItsRoot) {
    const std::filesystem::path d = machine.path() / "disk-d";
    std::filesystem::create_directories(d / "Media");
    ASSERT_FALSE(platform::MapDrive('d', d.string()));
    dlgFolderPick dialog(ok);
    dialog.Drive1->setCurrentIndex(dialog.Drive1->findText("d:"));
    EXPECT_TRUE(harness.messages.empty());
    // The path box shows the drive as the combo lists it, lower case, followed by its root.
    EXPECT_EQ(dialog.Text1->text(), "d:\\");
    EXPECT_EQ(dialog.OldDrive, "d:");
    EXPECT_NE(Entry(*dialog.Dir1, "Media"), nullptr);
}

TEST_F(FolderPick, EachOpeningStartsAgainAtTheCurrentFolder) {
    {
        // The first dialog is closed by OK and destroyed at the end of its scope, before the
        // second one opens.
        dlgFolderPick dialog(ok);
        emit dialog.Dir1->itemDoubleClicked(Entry(*dialog.Dir1, "beta"));
        dialog.OKButton->click();
    }
    EXPECT_EQ(chosen, "C:\\Setup\\beta");
    // The new dialog opens at the current folder again, not at the last choice.
    dlgFolderPick again(ok);
    EXPECT_EQ(again.Text1->text(), "C:\\Setup");
}

TEST_F(FolderPick, AFolderNameOutsideAsciiShowsAsItsCharactersAndComesBackIn8BitText) {
    std::filesystem::create_directories(machine.driveC() / "Setup" /
                                        "Caf\xC3\xA9");  // UTF-8 on the host
    dlgFolderPick dialog(ok);
    // The host name is UTF-8, but the list shows it as its characters, so a lookup by the single
    // 8-bit byte finds it.
    QListWidgetItem* cafe = Entry(*dialog.Dir1, "Caf\xE9");
    ASSERT_NE(cafe, nullptr) << "shown: " << ::testing::PrintToString(Shown(*dialog.Dir1));
    emit dialog.Dir1->itemDoubleClicked(cafe);
    EXPECT_EQ(dialog.Text1->text(), QString::fromUtf8("C:\\Setup\\Caf\xC3\xA9"));
    dialog.OKButton->click();
    EXPECT_EQ(chosen, "C:\\Setup\\Caf\xE9");  // the Windows-1252 byte
}

// Started in a host folder whose name no Windows name can be ("CD:1", listed as "CD?1"), the
// picker opens there and its choice names that folder. Two folders listed alike ("a:b" and "a*b")
// name neither: opening one leaves the list where it was.
TEST_F(FolderPick, AFolderListedWithAQuestionMarkOpensAndTheChoiceNamesIt) {
    namespace fs = std::filesystem;
    const fs::path setup = machine.driveC() / "Setup";
    fs::create_directories(setup / "CD:1" / "Inner");
    fs::create_directories(setup / "a:b");
    fs::create_directories(setup / "a*b");
    fs::current_path(setup / "CD:1");
    dlgFolderPick dialog(ok);
    // The colon, which a Windows name cannot hold, is shown as a question mark.
    EXPECT_EQ(dialog.Text1->text(), "C:\\Setup\\CD?1");
    EXPECT_EQ(Shown(*dialog.Dir1), (std::vector<std::string>{"C:\\", "Setup", "CD?1", "Inner"}));
    QListWidgetItem* inner = Entry(*dialog.Dir1, "Inner");
    ASSERT_NE(inner, nullptr);
    emit dialog.Dir1->itemDoubleClicked(inner);
    dialog.OKButton->click();
    ASSERT_EQ(chosen, "C:\\Setup\\CD?1\\Inner");
    EXPECT_TRUE(platform::FolderExists(*chosen));
    std::error_code ec;
    // The chosen Windows path still maps back to the host folder that has the colon.
    EXPECT_TRUE(fs::equivalent(platform::HostPath(*chosen), setup / "CD:1" / "Inner", ec));

    dlgFolderPick again(ok);
    QListWidgetItem* above = Entry(*again.Dir1, "Setup");
    ASSERT_NE(above, nullptr);
    emit again.Dir1->itemDoubleClicked(above);
    // "a:b" and "a*b" are both listed as "a?b", and Entry finds the first of the two.
    QListWidgetItem* alike = Entry(*again.Dir1, "a?b");
    ASSERT_NE(alike, nullptr);
    emit again.Dir1->itemDoubleClicked(alike);
    // Opening an entry that names two folders leaves the path where it was, and no message is
    // shown.
    EXPECT_EQ(again.Text1->text(), "C:\\Setup");
    EXPECT_TRUE(harness.messages.empty());
}

}  // namespace
