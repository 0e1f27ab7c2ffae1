// The streaming-association page: ticking the boxes from ext, writing ext back on Done.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/m_globals.h"
#include "common/twips.h"
#include "config-editor/config_globals.h"
#include "config-editor/frmStep3.h"
#include "config-editor/frmStep4.h"
#include "editor_fixture.h"
#include "platform/files.h"

using config_test::EditorTest;

namespace {

// Fixture for the association page. Each test writes its own settings file through WriteExt and
// opens the page directly, with no earlier page in front of it.
class AssociationPage : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // This has to follow the base SetUp, because that call clears SystemConfPath. Without it
        // the page would have no file to read or write.
        SystemConfPath = kConf;
    }
    // The settings file with `ext` as the key's line (or no line at all).
    void WriteExt(const std::optional<std::string>& ext) {
        // The [After] section after the edited one lets the load test check that Done keeps lines
        // below the ext key.
        std::string text = "[System]\r\nserveraddress=web1\r\n[Associated-Real]\r\n";
        // With no value, the key line is left out entirely. An empty string gives "ext=" instead,
        // and the load cases expect both to tick nothing.
        if (ext)
            text += "ext=" + *ext + "\r\n";
        text += "[After]\r\nkeep=1\r\n";
        WriteConf(text);
    }
    // Collects the object names of the checked boxes. It returns a set, so the order of chk makes
    // no difference to the comparison.
    static std::set<std::string> Ticked(const frmStep4& page) {
        std::set<std::string> names;
        for (const QCheckBox* box : page.chk) {
            if (box->isChecked())
                names.insert(box->objectName().toStdString());
        }
        return names;
    }
    // The value of ext as it stands in the file.
    std::string ExtLine() const {
        const std::string conf = Conf();
        // The search includes the CRLF, so only a key at the start of a line counts. Skipping 6
        // characters passes the 2 of "\r\n" and the 4 of "ext=".
        const std::size_t at = conf.find("\r\next=");
        if (at == std::string::npos)
            return "(none)";
        const std::size_t start = at + 6;
        // WriteExt ends every line in CRLF, so the next "\r\n" marks the end of the value.
        // "(none)" above never equals an expected value.
        return conf.substr(start, conf.find("\r\n", start) - start);
    }
};

TEST_F(AssociationPage, FortyOneBoxesInThreeColumnsWithTheirCaptionsAndPlaces) {
    WriteExt(std::nullopt);
    auto* page = SwitchTo<frmStep4>(nullptr);
    EXPECT_EQ(page->windowTitle(), "Orvane v2.0 Configuration - Real association");
    EXPECT_EQ(page->size(), TwipsSize(6570, 4530));
    EXPECT_EQ(page->findChildren<QCheckBox*>().size(), 41u);
    // Spot checks of the table: first and last of each column, and a family's caption.
    struct Spot {
        const char* name;
        const char* caption;
        int column;
        int row;
    };
    const std::vector<Spot> spots = {
        {"chkMp3", "MP3", 0, 0},      {"chkMps", "MPS M2V M1V MPE", 0, 4},
        {"chkMnd", "MND", 0, 13},     {"chkRa", "RA", 1, 0},
        {"chkRm", "RM RAM", 1, 1},    {"chkMid", "MID MIDI RMI", 1, 12},
        {"chkAcp", "ACP", 1, 13},     {"chkLqt", "LQT", 2, 0},
        {"chkMp4", "MP4 M4E", 2, 10}, {"chkMov", "MOV", 2, 12},
    };
    // The left x of each of the three columns, in pixels.
    const int left[] = {16, 160, 312};
    for (const auto& s : spots) {
        SCOPED_TRACE(s.name);
        const auto* box = page->findChild<QCheckBox*>(s.name);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), s.caption);
        // Rows are 16 pixels apart, starting at y 32. For example, chkMnd in row 13 sits at y 32 +
        // 208 = 240, and every box is 121 × 17.
        EXPECT_EQ(box->geometry(), QRect(left[s.column], 32 + 16 * s.row, 121, 17));
        EXPECT_FALSE(box->isChecked());
    }
    // Every box in table order, each below the one before or at the top of the next column.
    std::size_t tokens = 0;
    // Two neighbouring boxes with the same x are in one column and must be 16 apart. A change of x
    // marks the start of the next column, which is not checked further.
    for (std::size_t i = 0; i < frmStep4::kBoxCount; ++i) {
        EXPECT_EQ(page->chk[i]->objectName(), frmStep4::Boxes()[i].name);
        tokens += frmStep4::Boxes()[i].tokens.size();
        if (i > 0 && page->chk[i]->x() == page->chk[i - 1]->x()) {
            EXPECT_EQ(page->chk[i]->y(), page->chk[i - 1]->y() + 16);
        }
    }
    // 41 boxes carry 53 tokens between them, because some boxes stand for several extensions, such
    // as "RM RAM".
    EXPECT_EQ(tokens, 53u);
    EXPECT_EQ(page->btnBack->geometry(), QRect(264, 272, 77, 21));
    EXPECT_EQ(page->btnDone->geometry(), QRect(352, 272, 77, 21));
    EXPECT_EQ(page->btnBack->text(), "< &Back");
    EXPECT_EQ(page->btnDone->text(), "&Done");
    EXPECT_EQ(page->DefaultButton(), page->btnDone);
    EXPECT_EQ(page->findChildren<QPushButton*>().size(), 2u);
    EXPECT_EQ(testing_support::CutOffControls(*page), std::vector<std::string>{});
}

struct LoadCase {
    std::optional<std::string> ext;
    std::set<std::string> ticked;
    std::string savedUnchanged;  // what Done writes without any change
};

TEST_F(AssociationPage, LoadingTicksTheBoxesOfExactTokensAndDoneRewritesThemInTableOrder) {
    // The cases show the rules. Matching is exact and case-sensitive, so "MP3 Wav" ticks nothing.
    // One token ticks the whole box, so "mpeg" writes "mpg mpeg mpv". Unknown and repeated tokens
    // are dropped, extra blanks are ignored, and Done writes in table order, not file order.
    const std::vector<LoadCase> cases = {
        {"mp3 RM ram", {"chkMp3", "chkRm"}, "mp3 rm ram"},
        {"mp3  wav", {"chkMp3", "chkWav"}, "mp3 wav"},
        {"mpeg", {"chkMpg"}, "mpg mpeg mpv"},
        {"pls bmo", {"chkPls", "chkBmo"}, "pls xpl bmo"},
        {"mov junk mp3 mp3 ram rm", {"chkMp3", "chkRm", "chkMov"}, "mp3 rm ram mov"},
        {" mp3 ", {"chkMp3"}, "mp3"},
        {"MP3 Wav", {}, ""},
        {"", {}, ""},
        {std::nullopt, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ext.value_or("(no key)"));
        // A fresh harness for each case, so programEnds and LoadedCount start at zero every time.
        testing_support::FormHarness local("config");
        WriteExt(c.ext);
        const std::string before = Conf();
        auto* page = SwitchTo<frmStep4>(nullptr);
        EXPECT_EQ(Ticked(*page), c.ticked);
        EXPECT_EQ(Conf(), before) << "loading writes nothing";
        EXPECT_EQ(page->ExtList, "");
        page->btnDone->click();
        EXPECT_EQ(ExtLine(), c.savedUnchanged);
        // Done ends the program once and leaves no form loaded.
        EXPECT_EQ(local.programEnds, 1);
        EXPECT_EQ(local.LoadedCount(), 0u);
        // Loading what Done wrote and saving again writes the same value.
        auto* again = SwitchTo<frmStep4>(nullptr);
        EXPECT_EQ(Ticked(*again), c.ticked);
        again->btnDone->click();
        EXPECT_EQ(ExtLine(), c.savedUnchanged);
        // Rewriting ext keeps the section that follows it.
        EXPECT_NE(Conf().find("[After]\r\nkeep=1\r\n"), std::string::npos);
    }
}

TEST_F(AssociationPage, EveryBoxTickedWritesAll53TokensIn211Characters) {
    auto* page = SwitchTo<frmStep4>(nullptr);
    for (QCheckBox* box : page->chk)
        box->setChecked(true);
    page->btnDone->click();
    const std::string ext = ExtLine();
    // 211 characters are the 53 tokens plus the 52 single blanks between them, so the tokens
    // themselves add up to 159 characters.
    EXPECT_EQ(ext.size(), 211u);
    EXPECT_EQ(ext.rfind("mp3 m3u mpga mpg mpeg mpv mps m2v m1v mpe mp1", 0), 0u);
    EXPECT_EQ(ext.substr(ext.size() - 20), " vpg mp4 m4e swf mov");
    EXPECT_EQ(std::count(ext.begin(), ext.end(), ' '), 52);
    auto* again = SwitchTo<frmStep4>(nullptr);
    EXPECT_EQ(Ticked(*again).size(), 41u);
}

TEST_F(AssociationPage, TickingAndUntickingIsWhatDoneWrites) {
    WriteExt("mp3 rm ram");
    auto* page = SwitchTo<frmStep4>(nullptr);
    page->findChild<QCheckBox*>("chkMp3")->setChecked(false);
    page->findChild<QCheckBox*>("chkAif")->setChecked(true);
    page->findChild<QCheckBox*>("chkSmi")->setChecked(true);
    page->btnDone->click();
    // mp3 is dropped, and each newly ticked box adds all of its tokens, with the whole list in
    // table order.
    EXPECT_EQ(ExtLine(), "smi smil rm ram aif aiff");
    EXPECT_EQ(page->ExtList, "");
}

// Done is the page's default button, so Enter on a checkbox presses it.
TEST_F(AssociationPage, EnterOnABoxPressesDone) {
    WriteExt("mp3");
    auto* page = SwitchTo<frmStep4>(nullptr);
    QCheckBox* wav = page->findChild<QCheckBox*>("chkWav");
    wav->setChecked(true);
    harness.PressEnterOn(wav);
    EXPECT_EQ(ExtLine(), "mp3 wav");
    EXPECT_EQ(harness.programEnds, 1);
}

// A focused push button takes Enter itself, so this goes Back instead of pressing the default
// Done.
TEST_F(AssociationPage, EnterOnTheFocusedBackButtonGoesBackAndSavesNothing) {
    WriteExt("mp3");
    auto* page = SwitchTo<frmStep4>(nullptr);
    page->findChild<QCheckBox*>("chkWav")->setChecked(true);
    harness.PressEnterOn(page->btnBack);
    EXPECT_EQ(ExtLine(), "mp3");
    EXPECT_NE(harness.Find<frmStep3>(), nullptr);
    EXPECT_EQ(harness.programEnds, 0);
}

// Three ways of closing the last page while an add dialog is still open. Only Done saves ext,
// which is why the expected value is "mp3 wav" in that case alone.
TEST_F(AssociationPage, AnOpenAddDialogKeepsTheEditorRunningWhenTheLastPageClosesAndItsOkWrites) {
    const struct {
        const char* how;
        bool toAssociationPage;  // else the last page is the icon-type page itself
        std::function<void(Form&)> closeLastPage;
        const char* ext;  // afterwards
    } ways[] = {
        {"Done", true, [](Form& page) { dynamic_cast<frmStep4&>(page).btnDone->click(); },
         "mp3 wav"},
        {"the association page's close box", true, [](Form& page) { page.close(); }, "mp3"},
        {"the icon-type page's close box", false, [](Form& page) { page.close(); }, "mp3"},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        WriteExt("mp3");
        // The harness is shared by every iteration, so counts are taken relative to their value at
        // the start.
        const int ends = harness.programEnds;
        auto* icon = SwitchTo<frmStep3>(nullptr);
        icon->btnAdd->click();
        QPointer<dlgAddType> dialog = icon->AddDialog;
        ASSERT_FALSE(dialog.isNull());
        dialog->Text1->setText("ogg");
        Form* last = icon;
        if (way.toAssociationPage) {
            icon->btnNext->click();
            last = harness.Find<frmStep4>();
            ASSERT_NE(last, nullptr);
            last->findChild<QCheckBox*>("chkWav")->setChecked(true);
        }
        way.closeLastPage(*last);
        // Lets the close and any posted events finish before the checks.
        QCoreApplication::processEvents();
        EXPECT_EQ(harness.LoadedCount(), 0u);
        // The open dialog keeps the program running after every page is gone.
        EXPECT_EQ(harness.programEnds, ends) << "the dialog is still open";
        ASSERT_FALSE(dialog.isNull());
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->Text1->text(), "ogg");
        EXPECT_EQ(ExtLine(), way.ext);

        dialog->Text2->setText("ogg.gif");
        // OK saves the icon type and closes the last window, which ends the program.
        dialog->OKButton->click();
        EXPECT_EQ(ReadIniValue("ICON-types", "ogg", "", kConf), "ogg.gif");
        EXPECT_EQ(harness.programEnds, ends + 1) << "the last window is closed";
        // The dialog is deleted late. The QPointer turns null only once deferred deletes are
        // delivered, and the end count does not rise again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull());
        EXPECT_EQ(harness.programEnds, ends + 1);
    }
}

TEST_F(AssociationPage, ATokenPastThe254thCharacterIsNotSeen) {
    // 50 unknown tokens of 4 characters and a blank (250), then "mp3" cut at 254, then wav.
    std::string ext;
    for (int i = 0; i < 50; ++i)
        ext += "xxxx ";
    ext += "mp3x wav";
    WriteExt(ext);
    auto* page = SwitchTo<frmStep4>(nullptr);
    EXPECT_EQ(Ticked(*page), std::set<std::string>{});
    // 250 characters and a blank bring the count to 251, "mp3" fills 252 to 254, and " wav" lies
    // past the cut. So only chkMp3 is ticked. Above, the same cut leaves "mp3x", which matches no
    // box.
    WriteExt(std::string(250, 'y') + " mp3 wav");
    auto* cut = SwitchTo<frmStep4>(nullptr);
    EXPECT_EQ(Ticked(*cut), std::set<std::string>{"chkMp3"});
}

TEST_F(AssociationPage, BackAndTheCloseBoxSaveNothing) {
    WriteExt("mp3");
    const std::string before = Conf();
    auto* page = SwitchTo<frmStep4>(nullptr);
    page->findChild<QCheckBox*>("chkWav")->setChecked(true);
    // Back drops the unsaved tick and shows the icon page.
    page->btnBack->click();
    EXPECT_EQ(Conf(), before);
    ASSERT_NE(harness.Find<frmStep3>(), nullptr);
    EXPECT_EQ(harness.Find<frmStep4>(), nullptr);
    EXPECT_EQ(harness.programEnds, 0);

    // Coming back loads afresh: the unsaved tick is gone.
    harness.Find<frmStep3>()->btnNext->click();
    page = harness.Find<frmStep4>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Ticked(*page), std::set<std::string>{"chkMp3"});
    page->findChild<QCheckBox*>("chkWav")->setChecked(true);
    // The close box also saves nothing, but as the last window it ends the program.
    page->close();
    EXPECT_EQ(Conf(), before);
    EXPECT_EQ(harness.programEnds, 1);
}

TEST_F(AssociationPage, AWriteThatFailsLeavesTheFileAndStillEndsTheProgram) {
    WriteExt("mp3");
    const std::string before = Conf();
    auto* page = SwitchTo<frmStep4>(nullptr);
    ASSERT_FALSE(platform::SetFileAttributes(kConf, platform::FILE_ATTRIBUTE_READONLY));
    page->findChild<QCheckBox*>("chkWav")->setChecked(true);
    // The file cannot be written. No message is shown, the file stays as it was, and the program
    // still ends.
    page->btnDone->click();
    EXPECT_EQ(Conf(), before);
    EXPECT_TRUE(harness.messages.empty());
    EXPECT_EQ(harness.programEnds, 1);
}

}  // namespace
