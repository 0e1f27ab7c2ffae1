// The MIME-type and icon-type pages: listing a section of system.conf, adding entries through
// their dialogs, and the way between the pages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/m_globals.h"
#include "common/twips.h"
#include "config-editor/config_globals.h"
#include "config-editor/frmStep1.h"
#include "config-editor/frmStep2.h"
#include "config-editor/frmStep3.h"
#include "config-editor/frmStep4.h"
#include "editor_fixture.h"

using config_test::EditorTest;
using testing_support::FormHarness;

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// Reads the page's list top to bottom and takes column 0 (the extension) and column 1 (the value)
// of each top-level item. Tests can then compare a whole listing, order included, with one Rows
// literal. Child items are never read.
Rows RowsOf(const TypeListPage& page) {
    Rows rows;
    for (int i = 0; i < page.ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = page.ListView1->topLevelItem(i);
        rows.emplace_back(item->text(0).toStdString(), item->text(1).toStdString());
    }
    return rows;
}

// Every page opened through SwitchTo reads and writes kConf, because SetUp points the editor's
// settings path there. WriteSection rewrites that same file around one section.
class TypePages : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // This is reset before each test because some cases, such as the missing-file one, point
        // the path elsewhere.
        SystemConfPath = kConf;
    }
    // The settings file with `section` holding `lines`.
    void WriteSection(const std::string& section, const std::string& lines) {
        // The tested section sits between a [System] section with a serveraddress and an
        // [Associated-Real] section. Nothing is appended after `lines`, so each line must bring
        // its own \r\n, and an empty `lines` gives an empty section. Example: ("MIME-types",
        // "a=1\r\n") writes [System], serveraddress=web1, [MIME-types], a=1, [Associated-Real],
        // ext=mp3.
        WriteConf("[System]\r\nserveraddress=web1\r\n[" + section + "]\r\n" + lines +
                  "[Associated-Real]\r\next=mp3\r\n");
    }
};

// Both pages, to run one case on each.
template <class Page>
struct PageWords;
// Gives the MIME page's section name, so the typed add-dialog tests can look for their own section
// in the file.
template <>
struct PageWords<frmStep2> {
    static constexpr const char* section = "MIME-types";
};
// Gives the icon page's section name, for the same lookup.
template <>
struct PageWords<frmStep3> {
    static constexpr const char* section = "ICON-types";
};

// Relies on the fixture's default settings file holding rm and then mp3 in both sections. The
// expected rows keep that file order.
TEST_F(TypePages, EachPageListsItsSectionInFileOrderUnderItsTwoColumns) {
    auto* mime = SwitchTo<frmStep2>(nullptr);
    EXPECT_EQ(RowsOf(*mime), (Rows{{"rm", "application/vnd.rn-realmedia"}, {"mp3", "audio/mpeg"}}));
    auto* icon = SwitchTo<frmStep3>(mime);
    EXPECT_EQ(RowsOf(*icon), (Rows{{"rm", "rm.gif"}, {"mp3", "mp3.gif"}}));
    // No message box may come up while either listing is read.
    EXPECT_TRUE(harness.messages.empty());
}

// One row of the caption-and-column table. columnKey is the Qt::UserRole data expected on the
// second header column, and columnHeader is that column's visible text.
struct WordsCase {
    TypeListPage* page;
    const char* caption;
    const char* columnKey;
    const char* columnHeader;
};

// Both pages must have the same layout: the size and the column widths are given in twips and
// turned into pixels by TwipsSize and TwipsToPixels before they are compared.
TEST_F(TypePages, CaptionsColumnsAndLayout) {
    auto* mime = SwitchTo<frmStep2>(nullptr);
    auto* icon = SwitchTo<frmStep3>(nullptr);
    const std::vector<WordsCase> cases = {
        {mime, "Orvane v2.0 Configuration - MIME types", "mime", "MIME type"},
        {icon, "Orvane v2.0 Configuration - Icon types", "icon", "Icon image"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        TypeListPage& page = *c.page;
        EXPECT_EQ(page.windowTitle(), c.caption);
        EXPECT_EQ(page.size(), TwipsSize(6570, 4530));
        ASSERT_EQ(page.ListView1->columnCount(), 2);
        const QTreeWidgetItem* header = page.ListView1->headerItem();
        EXPECT_EQ(header->text(0), "File types");
        // The first column carries the same "ext" key on both pages. Only the second column's key
        // differs.
        EXPECT_EQ(header->data(0, Qt::UserRole).toString(), "ext");
        EXPECT_EQ(header->text(1), c.columnHeader);
        EXPECT_EQ(header->data(1, Qt::UserRole).toString(), c.columnKey);
        EXPECT_EQ(page.ListView1->columnWidth(0), TwipsToPixels(1000));
        EXPECT_EQ(page.ListView1->columnWidth(1), TwipsToPixels(4500));
        EXPECT_FALSE(page.ListView1->isHeaderHidden());
        EXPECT_EQ(page.btnAdd->text(), "Add");
        EXPECT_EQ(page.btnBack->text(), "< &Back");
        EXPECT_EQ(page.btnNext->text(), "&Next >");
        // Next is the page's default button, which the Enter test further down relies on when
        // Enter is pressed in the list.
        EXPECT_EQ(page.DefaultButton(), page.btnNext);
        // The list stands above the buttons.
        EXPECT_LT(page.ListView1->geometry().bottom(), page.btnAdd->geometry().top());
        // CutOffControls must report nothing for the page.
        EXPECT_EQ(testing_support::CutOffControls(page), std::vector<std::string>{});
    }
}

// A section body and the rows both pages must show for it.
struct ListingCase {
    const char* what;
    std::string lines;
    Rows rows;
};

// Each case is written into each section in turn. Example: "xyz=a=b" gives the row ("xyz", "a"),
// because the key ends at the first '=' and the value at the second, so "=b" is dropped. Dots and
// letter case are kept as written.
TEST_F(TypePages, LinesSplitAtTheirFirstAndSecondEqualsSign) {
    const std::vector<ListingCase> cases = {
        {"a value holding =", "xyz=a=b\r\n", {{"xyz", "a"}}},
        {"an empty extension", "=abc\r\n", {{"", "abc"}}},
        {"an empty value", "ogg=\r\n", {{"ogg", ""}}},
        {"a leading dot and capitals stay", ".MP3=Audio/Mpeg\r\n", {{".MP3", "Audio/Mpeg"}}},
        {"an empty section", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSection("MIME-types", c.lines);
        auto* mime = SwitchTo<frmStep2>(nullptr);
        EXPECT_EQ(RowsOf(*mime), c.rows);
        WriteSection("ICON-types", c.lines);
        auto* icon = SwitchTo<frmStep3>(nullptr);
        EXPECT_EQ(RowsOf(*icon), c.rows);
        // The editor is ended between cases, so the next case opens its pages against the file
        // just rewritten.
        Form::EndProgram();
    }
    EXPECT_TRUE(harness.messages.empty());
}

// First the section is absent from an existing file; then the file itself is absent. Both must
// still give two header columns and no rows.
TEST_F(TypePages, AMissingSectionOrFileGivesAnEmptyListWithItsHeaders) {
    WriteConf("[System]\r\nserveraddress=web1\r\n");
    for (const std::string& path : {std::string(kConf), std::string("C:\\nowhere\\none.conf")}) {
        SystemConfPath = path;
        auto* mime = SwitchTo<frmStep2>(nullptr);
        auto* icon = SwitchTo<frmStep3>(nullptr);
        for (TypeListPage* page :
             {static_cast<TypeListPage*>(mime), static_cast<TypeListPage*>(icon)}) {
            EXPECT_EQ(page->ListView1->topLevelItemCount(), 0);
            EXPECT_EQ(page->ListView1->columnCount(), 2);
        }
        Form::EndProgram();
    }
    EXPECT_TRUE(harness.messages.empty());
    // Reading from a path in a missing folder must not create that folder.
    EXPECT_FALSE(std::filesystem::exists(machine.driveC() / "nowhere"));
}

// On the icon page, a line without '=' still becomes a row with an empty value, but the listing
// stops there. mp3 after it is not shown, and one message names the line. The MIME page behaves
// differently in the next test.
TEST_F(TypePages, AnIconLineWithoutEqualsIsListedThenTheListingStopsWithAMessage) {
    WriteSection("ICON-types", "rm=rm.gif\r\nbroken line\r\nmp3=mp3.gif\r\n");
    auto* icon = SwitchTo<frmStep3>(nullptr);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(RowsOf(*icon), (Rows{{"rm", "rm.gif"}, {"broken line", ""}}));
    ASSERT_EQ(harness.messages.size(), 1u);
    EXPECT_EQ(harness.messages[0].text,
              "Configuration file error : broken line\n\rSkipping rest of configuration section");
    EXPECT_EQ(harness.messages[0].caption, "config");
    // The message carries no icon, and the page stays visible after it.
    EXPECT_EQ(harness.messages[0].icon, MessageIcon::None);
    EXPECT_TRUE(icon->isVisible());
}

// On the MIME page the same broken line gives a row with an empty value, and every line after it
// is still listed, with no message.
TEST_F(TypePages, AMimeLineWithoutEqualsIsListedAndTheListingGoesOn) {
    WriteSection("MIME-types",
                 "rm=application/vnd.rn-realmedia\r\nbroken line\r\nmp3=audio/mpeg\r\n");
    auto* mime = SwitchTo<frmStep2>(nullptr);
    EXPECT_EQ(
        RowsOf(*mime),
        (Rows{{"rm", "application/vnd.rn-realmedia"}, {"broken line", ""}, {"mp3", "audio/mpeg"}}));
    EXPECT_TRUE(harness.messages.empty());
}

// The comment line and the blank line are dropped, and the spaces around '=' go ("b = 2" becomes
// "b=2"). The bare "c" is kept. The entries are joined by single NULs with none at the end. That
// gives 9 bytes: 3 for "a=1", 1 NUL, 3 for "b=2", 1 NUL, 1 for "c".
TEST_F(TypePages, ReadIniSectionJoinsTheLinesWithSingleNuls) {
    WriteSection("MIME-types", "a=1\r\n; a comment\r\nb = 2\r\n\r\nc\r\n");
    EXPECT_EQ(ReadIniSection("MIME-types", kConf), std::string("a=1\0b=2\0c", 9));
    // A missing section and a missing file both give an empty string.
    EXPECT_EQ(ReadIniSection("Nothing", kConf), "");
    EXPECT_EQ(ReadIniSection("MIME-types", "C:\\none.conf"), "");
    // A section longer than the buffer is cut where the buffer ends, and still ends in one line.
    std::string many;
    // 4000 lines of 12 to 18 characters add up to far more than 32765 bytes, so the read must be
    // cut.
    for (int i = 0; i < 4000; ++i)
        many += "ext" + std::to_string(i) + "=type/x" + std::to_string(i) + "\r\n";
    WriteSection("MIME-types", many);
    const std::string cut = ReadIniSection("MIME-types", kConf);
    // The cut result must stay within 32765 bytes but hold over 32000, so most of the buffer is
    // used.
    EXPECT_LE(cut.size(), 32765u);
    EXPECT_GT(cut.size(), 32000u);
    EXPECT_EQ(cut.rfind("ext0=type/x0", 0), 0u);
    // There must be no empty entry, shown as two NULs in a row, anywhere in the result, including
    // where it was cut.
    EXPECT_EQ(cut.find(std::string("\0\0", 2)), std::string::npos);
}

// --- the add dialogs ---

template <class Page>
class AddDialog : public TypePages {};
using BothPages = ::testing::Types<frmStep2, frmStep3>;
// Each AddDialog test runs once on the MIME page and once on the icon page.
TYPED_TEST_SUITE(AddDialog, BothPages);

TYPED_TEST(AddDialog, OkAddsTheTrimmedEntryAsARowAndAKeyOfTheSection) {
    const std::string section = PageWords<TypeParam>::section;
    auto* page = SwitchTo<TypeParam>(nullptr);
    const Rows before = RowsOf(*page);
    // Add creates the page's dialog. The dialog is not modal, and the page stays enabled behind
    // it.
    page->btnAdd->click();
    dlgAddType* dialog = page->AddDialog;
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_TRUE(page->isEnabled());
    // Both boxes are trimmed at both ends only: "  ogg " becomes "ogg" and " audio/x ogg  "
    // becomes "audio/x ogg", keeping the inner space.
    dialog->Text1->setText("  ogg ");
    dialog->Text2->setText(" audio/x ogg  ");
    dialog->OKButton->click();
    Rows expected = before;
    expected.emplace_back("ogg", "audio/x ogg");
    EXPECT_EQ(RowsOf(*page), expected);
    EXPECT_NE(this->Conf().find("[" + section + "]\r\n"), std::string::npos);
    const std::string conf = this->Conf();
    const std::size_t at = conf.find("ogg=audio/x ogg\r\n");
    ASSERT_NE(at, std::string::npos) << conf;
    // In the page's own section, after its last line.
    EXPECT_GT(at, conf.find("[" + section + "]"));
    // The entry must lie after this page's section header and before the next '[', that is, inside
    // the page's own section.
    EXPECT_LT(at, conf.find("[", conf.find("[" + section + "]") + 1));
    EXPECT_TRUE(this->harness.messages.empty());
    // Pending events run here so that the dialog's closing can finish before AddDialog is expected
    // to read null.
    QCoreApplication::processEvents();
    EXPECT_EQ(page->AddDialog, nullptr) << "closed and discarded";
}

TYPED_TEST(AddDialog, AnEmptyOrBlankFieldIsAnInvalidEntryAndTheDialogStays) {
    // Either field empty or only spaces, and both empty, each count as invalid.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "audio/x"}, {"ogg", ""}, {"   ", "audio/x"}, {"ogg", "  "}, {"", ""}};
    auto* page = SwitchTo<TypeParam>(nullptr);
    const std::string conf = this->Conf();
    const int rows = page->ListView1->topLevelItemCount();
    page->btnAdd->click();
    dlgAddType* dialog = page->AddDialog;
    ASSERT_NE(dialog, nullptr);
    for (const auto& [extension, value] : cases) {
        SCOPED_TRACE(extension + "|" + value);
        // The messages are cleared every round, so the expected count of one applies to a single
        // OK click.
        this->harness.messages.clear();
        dialog->Text1->setText(QString::fromStdString(extension));
        dialog->Text2->setText(QString::fromStdString(value));
        dialog->OKButton->click();
        QCoreApplication::processEvents();
        ASSERT_EQ(this->harness.messages.size(), 1u);
        EXPECT_EQ(this->harness.messages[0].text, "Invalid entry");
        ASSERT_EQ(page->AddDialog, dialog) << "the dialog stays open";
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->Text1->text().toStdString(), extension) << "what was typed stays";
        EXPECT_EQ(page->ListView1->topLevelItemCount(), rows);
        // A refused entry leaves the list and the file exactly as they were.
        EXPECT_EQ(this->Conf(), conf);
    }
}

TYPED_TEST(AddDialog, CancelChangesNothingAndTheNextAddOpensEmpty) {
    auto* page = SwitchTo<TypeParam>(nullptr);
    const std::string conf = this->Conf();
    const int rows = page->ListView1->topLevelItemCount();
    page->btnAdd->click();
    page->AddDialog->Text1->setText("ogg");
    page->AddDialog->Text2->setText("x");
    page->AddDialog->CancelButton->click();
    QCoreApplication::processEvents();
    // Cancel discards the dialog, so the next Add builds a new one with empty boxes.
    EXPECT_EQ(page->AddDialog, nullptr);
    EXPECT_EQ(page->ListView1->topLevelItemCount(), rows);
    EXPECT_EQ(this->Conf(), conf);
    page->btnAdd->click();
    ASSERT_NE(page->AddDialog, nullptr);
    EXPECT_EQ(page->AddDialog->Text1->text(), "");
    EXPECT_EQ(page->AddDialog->Text2->text(), "");
}

TYPED_TEST(AddDialog, AddWhileOpenShowsTheSameDialogKeepingWhatWasTyped) {
    auto* page = SwitchTo<TypeParam>(nullptr);
    page->btnAdd->click();
    dlgAddType* first = page->AddDialog;
    first->Text1->setText("ogg");
    page->btnAdd->click();
    EXPECT_EQ(page->AddDialog, first);
    EXPECT_EQ(first->Text1->text(), "ogg");
    // The page's type depends on TypeParam, so calling the member template needs the `template`
    // keyword. Only one add dialog may exist as a child of the page.
    EXPECT_EQ(page->template findChildren<dlgAddType*>().size(), 1u);
}

// Adding an existing extension appends a second rm row on the page. The file, however, keeps one
// rm key, updated in place.
TYPED_TEST(AddDialog, AnExistingExtensionGetsItsNewValueAndASecondRow) {
    const std::string section = PageWords<TypeParam>::section;
    auto* page = SwitchTo<TypeParam>(nullptr);
    page->btnAdd->click();
    page->AddDialog->Text1->setText("rm");
    page->AddDialog->Text2->setText("new/value");
    page->AddDialog->OKButton->click();
    const Rows rows = RowsOf(*page);
    EXPECT_EQ(
        std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.first == "rm"; }), 2);
    EXPECT_EQ(rows.back(), (std::pair<std::string, std::string>{"rm", "new/value"}));
    // Reopened, the page shows the file: one rm, with its new value, in its old place.
    auto* again = SwitchTo<TypeParam>(page);
    EXPECT_EQ(RowsOf(*again).front(), (std::pair<std::string, std::string>{"rm", "new/value"}));
    EXPECT_EQ(RowsOf(*again).size(), 2u);
}

TYPED_TEST(AddDialog, TheDialogIsSmallFixedAndHasNoDefaultButton) {
    auto* page = SwitchTo<TypeParam>(nullptr);
    page->btnAdd->click();
    dlgAddType* dialog = page->AddDialog;
    // The size is given in twips. Equal minimum and maximum sizes mean the dialog cannot be
    // resized.
    EXPECT_EQ(dialog->size(), TwipsSize(4515, 1275));
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(dialog->Label1->text(), "File extension:");
    // Neither button is default or auto-default, so Enter in a text box presses no button (checked
    // by the Enter test).
    EXPECT_FALSE(dialog->OKButton->isDefault() || dialog->OKButton->autoDefault());
    EXPECT_FALSE(dialog->CancelButton->isDefault() || dialog->CancelButton->autoDefault());
    EXPECT_EQ(dialog->OKButton->text(), "OK");
    EXPECT_EQ(dialog->CancelButton->text(), "Cancel");
    EXPECT_EQ(testing_support::CutOffControls(*dialog), std::vector<std::string>{});
}

TEST_F(TypePages, TheDialogsCarryTheirPagesWords) {
    auto* mime = SwitchTo<frmStep2>(nullptr);
    auto* icon = SwitchTo<frmStep3>(nullptr);
    mime->btnAdd->click();
    icon->btnAdd->click();
    // The page holds its dialog as the base type, and the cast shows which subclass each page
    // created.
    EXPECT_NE(dynamic_cast<dlgAddMime*>(mime->AddDialog.data()), nullptr);
    EXPECT_NE(dynamic_cast<dlgAddIcon*>(icon->AddDialog.data()), nullptr);
    EXPECT_EQ(mime->AddDialog->windowTitle(), "Add MIME type");
    EXPECT_EQ(mime->AddDialog->Label2->text(), "MIME type:");
    EXPECT_EQ(icon->AddDialog->windowTitle(), "Add Icon type");
    EXPECT_EQ(icon->AddDialog->Label2->text(), "Icon image:");
}

// Each OK writes its entry at once, so the two entries appear after mp3 in the order they were
// added.
TEST_F(TypePages, SeveralEntriesInARowThroughTheDialogEachWrittenAtOnce) {
    auto* mime = SwitchTo<frmStep2>(nullptr);
    for (const char* extension : {"ogg", "flac"}) {
        mime->btnAdd->click();
        mime->AddDialog->Text1->setText(extension);
        mime->AddDialog->Text2->setText("audio/x");
        mime->AddDialog->OKButton->click();
        QCoreApplication::processEvents();
    }
    EXPECT_NE(Conf().find("mp3=audio/mpeg\r\nogg=audio/x\r\nflac=audio/x\r\n"), std::string::npos)
        << Conf();
}

TEST_F(TypePages, AnAddDialogStaysOpenWhenItsPageIsLeftAndItsOkStillWritesTheKey) {
    WriteSection("MIME-types", "rm=application/vnd.rn-realmedia\r\n");
    auto* mime = SwitchTo<frmStep2>(nullptr);
    mime->btnAdd->click();
    QPointer<dlgAddType> dialog = mime->AddDialog;
    dialog->Text1->setText("ogg");
    // Next unloads the MIME page, but its open dialog survives with no page and keeps what was
    // typed.
    mime->btnNext->click();
    QCoreApplication::processEvents();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->Page(), nullptr);
    EXPECT_EQ(dialog->Text1->text(), "ogg") << "what was typed is kept";
    auto* icon = harness.Find<frmStep3>();
    ASSERT_NE(icon, nullptr);
    const Rows iconRows = RowsOf(*icon);

    dialog->Text2->setText("audio/ogg");
    dialog->OKButton->click();
    // Deferred deletions run now, so the QPointer becomes null once the dialog has deleted itself
    // after OK.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(harness.messages.empty());
    // With no page behind it, the dialog still writes into the MIME-types section of the file.
    EXPECT_EQ(ReadIniValue("MIME-types", "ogg", "", kConf), "audio/ogg");
    // The icon page, now shown, gets no row, because its section is a different one.
    EXPECT_EQ(RowsOf(*icon), iconRows) << "no row on a page of another section";
}

// Back to a System page that gets no settings file ends the editor, as at its start: the add
// dialog left open goes too, and nothing of what was typed into it is written anywhere.
TEST_F(TypePages, BackToASystemPageWithoutASettingsFileEndsTheEditorWithItsAddDialog) {
    // In the first case there is no config.ini, so going Back asks for a file through the
    // file-open dialog, which gets cancelled. In the second case config.ini exists, but the
    // settings have no serveraddress.
    const struct {
        const char* what;
        bool configIni;  // else the file-open dialog is asked, and cancelled
        std::string conf;
    } cases[] = {
        {"file-open dialog cancelled", false, config_test::kSystemConf},
        {"no serveraddress", true, "[System]\r\nrealserver=s\r\n[MIME-types]\r\nrm=a/b\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own harness, so messages, loaded forms and program ends are counted
        // per case.
        FormHarness local("config");
        std::filesystem::remove(cgiHost() / "config.ini");
        if (c.configIni)
            WriteConfigIni(kConf);
        WriteConf(c.conf);
        SystemConfPath = kConf;
        auto* mime = SwitchTo<frmStep2>(nullptr);
        ASSERT_NE(mime, nullptr);
        // Clicks and typed keys go through real input events here, unlike the setText calls in the
        // other tests.
        QTest::mouseClick(mime->btnAdd, Qt::LeftButton);
        QPointer<dlgAddType> dialog = mime->AddDialog;
        ASSERT_FALSE(dialog.isNull());
        QTest::keyClicks(dialog->Text1, QStringLiteral("ogg"));
        QTest::keyClicks(dialog->Text2, QStringLiteral("audio/ogg"));

        QTest::mouseClick(mime->btnBack, Qt::LeftButton);
        QCoreApplication::processEvents();
        // One message, no form left loaded, and exactly one end of the program.
        EXPECT_EQ(local.MessageTexts(),
                  std::vector<std::string>{"File not choosen, exiting configurator"});
        EXPECT_EQ(local.LoadedCount(), 0u);
        EXPECT_EQ(local.programEnds, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull()) << "the add dialog ends with the editor";
        // The file stays as written, so the typed ogg entry never reached it.
        EXPECT_EQ(Conf(), c.conf);
    }
}

TEST_F(TypePages, TheNextPageOfItsKindTakesOverAnOpenAddDialog) {
    WriteSection("MIME-types", "rm=application/vnd.rn-realmedia\r\n");
    auto* mime = SwitchTo<frmStep2>(nullptr);
    mime->btnAdd->click();
    QPointer<dlgAddType> dialog = mime->AddDialog;
    mime->btnNext->click();
    // Back from the icon page opens a new MIME page, which is a different object from the one
    // unloaded.
    harness.Find<frmStep3>()->btnBack->click();
    mime = harness.Find<frmStep2>();
    ASSERT_NE(mime, nullptr);
    mime->btnAdd->click();
    EXPECT_EQ(mime->AddDialog, dialog.data()) << "still only one dialog";
    // The new page's Add reuses the surviving dialog and makes itself the dialog's page, so OK
    // then adds the row on that page.
    EXPECT_EQ(dialog->Page(), mime);
    dialog->Text1->setText("ogg");
    dialog->Text2->setText("audio/ogg");
    dialog->OKButton->click();
    EXPECT_EQ(RowsOf(*mime).back(), (std::pair<std::string, std::string>{"ogg", "audio/ogg"}));
}

TEST_F(TypePages, EnterInTheListPressesNextAndOnAFocusedButtonPressesThatButton) {
    // With config.ini present, going Back to the System page keeps the editor running.
    WriteConfigIni(kConf);
    auto* mime = SwitchTo<frmStep2>(nullptr);
    harness.PressEnterOn(mime->btnAdd);
    ASSERT_NE(mime->AddDialog, nullptr);
    EXPECT_EQ(harness.Find<frmStep2>(), mime);
    // The dialog has no default button: Enter in a box presses nothing, on a button that one.
    dlgAddType* dialog = mime->AddDialog;
    dialog->Text1->setText("ogg");
    dialog->Text2->setText("audio/ogg");
    // Enter in a text box presses nothing: the dialog stays open and nothing is written.
    harness.PressEnterOn(dialog->Text1);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(ReadIniValue("MIME-types", "ogg", "", kConf), "");
    // Enter on a focused button presses that button, so OK writes the entry.
    harness.PressEnterOn(dialog->OKButton);
    EXPECT_EQ(ReadIniValue("MIME-types", "ogg", "", kConf), "audio/ogg");
    harness.PressEnterOn(mime->btnBack);
    ASSERT_NE(harness.Find<frmStep1>(), nullptr);
    auto* icon = SwitchTo<frmStep3>(harness.Find<frmStep1>());
    // Enter in the list presses the default Next button and opens the association page.
    harness.PressEnterOn(icon->ListView1);
    EXPECT_NE(harness.Find<frmStep4>(), nullptr);
}

// Where each page of the editor puts the focus by itself when it becomes active, and again when
// the user comes back to it: never on Back.
TEST_F(TypePages, NoPageGivesTheFocusToBackByItself) {
    // config.ini lets the System page open without asking for a file.
    WriteConfigIni(kConf);
    const struct {
        const char* page;
        // Each SwitchTo instantiation returns a different page type. Wrapping them in
        // std::function returning Form* lets them share one table.
        std::function<Form*()> open;
        const char* focus;
    } cases[] = {
        {"system", [] { return SwitchTo<frmStep1>(nullptr); }, "txtWeb"},
        {"mime", [] { return SwitchTo<frmStep2>(nullptr); }, "ListView1"},
        {"icon", [] { return SwitchTo<frmStep3>(nullptr); }, "ListView1"},
        {"association", [] { return SwitchTo<frmStep4>(nullptr); }, "chkMp3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        Form* page = c.open();
        ASSERT_NE(page, nullptr);
        // The focus is checked twice: first when the page is activated, then when it is come back
        // to. Both times it must land on the listed control.
        for (int time = 0; time < 2; ++time) {
            ASSERT_TRUE(time == 0 ? FormHarness::Activate(page) : FormHarness::ComeBackTo(page));
            const QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            EXPECT_EQ(focus->objectName().toStdString(), c.focus);
        }
        // The page is unloaded so that the next case starts without it.
        page->Unload();
    }
}

TEST_F(TypePages, TheAddDialogStoresWhatIsTypedInTheCodePageAndKeepsOneLine) {
    // serveraddress is read before the add, to check that it is unchanged afterwards.
    const std::string address = ReadIniValue("System", "serveraddress", "", kConf);
    auto* mime = SwitchTo<frmStep2>(nullptr);
    mime->btnAdd->click();
    dlgAddType* dialog = mime->AddDialog;
    // The row shows the typed text unchanged, but the file stores the letter as the single byte
    // \xe9 rather than its two UTF-8 bytes.
    dialog->Text1->setText(QString::fromUtf8("caf\xc3\xa9"));
    // Only the value's first line, "x/y", is kept. The [System] line and the serveraddress line
    // after the break must not reach the file.
    dialog->Text2->setText(QStringLiteral("x/y\r\n[System]\r\nserveraddress=evil"));
    dialog->OKButton->click();
    EXPECT_EQ(RowsOf(*mime).back(), (std::pair<std::string, std::string>{"caf\xc3\xa9", "x/y"}));
    EXPECT_NE(Conf().find("caf\xe9=x/y\r\n"), std::string::npos) << Conf();
    EXPECT_EQ(ReadIniValue("System", "serveraddress", "", kConf), address);
    EXPECT_EQ(Conf().find("evil"), std::string::npos);
}

// --- the way between the pages ---

TEST_F(TypePages, BackAndNextOpenTheNeighbouringPagesAndCloseThisOne) {
    WriteConfigIni(kConf);
    auto* mime = SwitchTo<frmStep2>(nullptr);
    mime->btnNext->click();
    auto* icon = harness.Find<frmStep3>();
    ASSERT_NE(icon, nullptr);
    // After every move only one page is loaded, because the page that is left is unloaded.
    EXPECT_EQ(harness.LoadedCount(), 1u);
    icon->btnBack->click();
    mime = harness.Find<frmStep2>();
    ASSERT_NE(mime, nullptr);
    EXPECT_EQ(harness.LoadedCount(), 1u);
    mime->btnNext->click();
    harness.Find<frmStep3>()->btnNext->click();
    EXPECT_NE(harness.Find<frmStep4>(), nullptr);
    EXPECT_EQ(harness.LoadedCount(), 1u);
    harness.Find<frmStep4>()->btnBack->click();
    harness.Find<frmStep3>()->btnBack->click();
    harness.Find<frmStep2>()->btnBack->click();
    ASSERT_NE(harness.Find<frmStep1>(), nullptr);
    EXPECT_TRUE(harness.Find<frmStep1>()->isVisible());
    EXPECT_EQ(harness.LoadedCount(), 1u);
    // With config.ini present, going Back to the System page shows it without ending the program.
    EXPECT_EQ(harness.programEnds, 0);
}

TEST_F(TypePages, EntriesAddedEarlierShowInFileOrderAfterBackAndNext) {
    auto* mime = SwitchTo<frmStep2>(nullptr);
    mime->btnAdd->click();
    mime->AddDialog->Text1->setText("rm");
    mime->AddDialog->Text2->setText("changed/type");
    // Re-adding rm updates its line where it stands, while ogg is appended. After Back and Next
    // the list follows the file order (rm, mp3, ogg), not the order the entries were added.
    mime->AddDialog->OKButton->click();
    mime->btnAdd->click();
    mime->AddDialog->Text1->setText("ogg");
    mime->AddDialog->Text2->setText("audio/ogg");
    mime->AddDialog->OKButton->click();
    mime->btnNext->click();
    harness.Find<frmStep3>()->btnBack->click();
    EXPECT_EQ(RowsOf(*harness.Find<frmStep2>()),
              (Rows{{"rm", "changed/type"}, {"mp3", "audio/mpeg"}, {"ogg", "audio/ogg"}}));
}

}  // namespace
