// The copy page on a machine prefix with a small installation medium: the six copy steps, the
// attribute walks, the service commands, the per-user settings and `basedir`, and the page's
// buttons in every state.
#include <sys/resource.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include "common/m_globals.h"
#include "installer/frmCopyFiles.h"
#include "installer/frmStep2.h"
#include "installer/frmStep3.h"
#include "installer_fixture.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "support/link_swapper.h"

using testing_support::FormHarness;
using testing_support::ReadFile;
using testing_support::WriteFile;
namespace fs = std::filesystem;

namespace {

const char* const kCopyFailed =
    "Error copying files. Files may be write-protected or disk is full.";

bool ReadOnly(const std::string& windowsPath) {
    const unsigned long attributes = platform::GetFileAttributes(windowsPath);
    EXPECT_NE(attributes, platform::INVALID_FILE_ATTRIBUTES) << windowsPath;
    return (attributes & platform::FILE_ATTRIBUTE_READONLY) != 0;
}

void MakeReadOnly(const fs::path& p) {
    fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

class CopyFiles : public testing_support::InstallerTest {
protected:
    void SetUp() override {
        // The medium: C:\Install Media\tavikV2 (a folder with a blank in its name).
        media = MakeFolder("Install Media/tavikV2");
        WriteFile(Made(media / "tavik_bin") / "rmscan", "scanner");
        fs::copy_file(fs::path(ORVANE_TEST_SOURCE_DIR) / "media/tavik_conf/system.conf",
                      Made(media / "tavik_conf") / "system.conf");
        WriteFile(Made(media / "tavik_content") / "index.html", "start page");
        WriteFile(Made(media / "tavik_content/images") / "logo.txt", "logo");
        WriteFile(media / "tavik_content" / "readonly.html", "read-only on the medium");
        MakeReadOnly(media / "tavik_content" / "readonly.html");
        WriteFile(Made(media / "docs") / "manual.html", "manual");
        WriteFile(Made(media / "rs_bin") / "tool.txt", "tool");
        WriteFile(Made(media / "rs_lib") / "livewatch.so", "plug-in");

        MakeFolder("Apache");
        MakeFolder("Program Files/Helix");
        Globals().WebRootDir = "C:\\Apache\\htdocs";
        Globals().CgiDir = "C:\\Apache\\cgi-bin";
        Globals().StreamServerDir = "C:\\Program Files\\Helix";
        SetCommandLine("C:\\Install Media\\tavikV2");
    }

    static fs::path Made(const fs::path& p) {
        fs::create_directories(p);
        return p;
    }

    frmCopyFiles* OpenAndCopy() {
        frmCopyFiles* page = SwitchTo<frmCopyFiles>(nullptr);
        page->Timer1_Timer();
        return page;
    }

    // The calls of `net`, once `count` of them have been logged (they are not waited for).
    std::vector<std::string> NetCalls(std::size_t count) {
        std::vector<std::string> lines;
        for (int tries = 0; tries < 200; ++tries) {
            lines.clear();
            std::ifstream log(platform::NetLogPath());
            // Each line is the call, a tab and its outcome.
            for (std::string line; std::getline(log, line);)
                lines.push_back(line.substr(0, line.find('\t')));
            if (lines.size() >= count)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return lines;
    }

    static std::string SettingFromAnotherProcess(const char* key) {
        QProcess reader;
        reader.start(QStringLiteral(READ_SETTING), {"TAVIK", "Uninstall", key});
        reader.waitForFinished();
        return reader.readAllStandardOutput().toStdString();
    }

    fs::path c = machine.driveC();
    fs::path media;
};

TEST_F(CopyFiles, ButtonsAreDisabledAndTheTimerArmedUntilTheCopyHasRun) {
    frmCopyFiles* page = SwitchTo<frmCopyFiles>(nullptr);
    EXPECT_EQ(page->windowTitle(), "Orvane v2.0 - Copying files");
    EXPECT_FALSE(page->btnBack->isEnabled());
    EXPECT_FALSE(page->btnNext->isEnabled());
    EXPECT_FALSE(page->btnCancel->isEnabled());
    EXPECT_TRUE(page->Timer1.isActive());
    EXPECT_EQ(page->Timer1.interval(), 1000);
    EXPECT_EQ(page->ProgressBar1->minimum(), 0);
    EXPECT_EQ(page->ProgressBar1->maximum(), 6);
    EXPECT_EQ(page->Label1->text(), "Copying files...");
    EXPECT_FALSE(fs::exists(c / "Apache/cgi-bin")) << "nothing before the timer";
    harness.Wait(1300);
    EXPECT_EQ(page->Label1->text(), "Done!");
    EXPECT_TRUE(page->btnNext->isEnabled());
}

TEST_F(CopyFiles, CopiesTheSixFoldersFromASourceWithBlanks) {
    frmCopyFiles* page = OpenAndCopy();
    EXPECT_EQ(harness.MessageTexts(), std::vector<std::string>{});
    EXPECT_EQ(Globals().SourceDir, "C:\\Install Media\\tavikV2");
    EXPECT_EQ(ReadFile(c / "Apache/cgi-bin/rmscan"), "scanner");
    EXPECT_TRUE(fs::exists(c / "Apache/cgi-bin/system.conf"));
    EXPECT_EQ(ReadFile(c / "Apache/htdocs/index.html"), "start page");
    EXPECT_EQ(ReadFile(c / "Apache/htdocs/images/logo.txt"), "logo");
    EXPECT_EQ(ReadFile(c / "Apache/htdocs/doc/manual.html"), "manual");
    EXPECT_EQ(ReadFile(c / "Program Files/Helix/bin/tool.txt"), "tool");
    EXPECT_EQ(ReadFile(c / "Program Files/Helix/plugins/livewatch.so"), "plug-in");

    EXPECT_EQ(page->ProgressBar1->value(), 6);
    EXPECT_EQ(page->Label1->text(), "Done!");
    EXPECT_TRUE(Globals().FilesCopied);
    EXPECT_TRUE(page->btnBack->isEnabled());
    EXPECT_TRUE(page->btnNext->isEnabled());
    EXPECT_TRUE(page->btnCancel->isEnabled());
}

TEST_F(CopyFiles, WritesBasedirIntoTheCopiedSystemConfAndKeepsItsOtherLines) {
    OpenAndCopy();
    const std::string conf = "C:\\Apache\\cgi-bin\\system.conf";
    EXPECT_EQ(ReadIniValue("System", "basedir", "", conf), "C:\\Program Files\\Helix\\Content");
    const std::string text = ReadFile(c / "Apache/cgi-bin/system.conf");
    EXPECT_NE(text.find("\nbasedir=C:\\Program Files\\Helix\\Content"), std::string::npos);
    EXPECT_NE(text.find("[MIME-types]"), std::string::npos);
    EXPECT_EQ(ReadIniValue("System", "icondir", "", conf), "/icons/");
}

TEST_F(CopyFiles, RecordsTheWebFoldersForAnotherProcess) {
    OpenAndCopy();
    EXPECT_EQ(SettingFromAnotherProcess("webcgi"), "C:\\Apache\\cgi-bin");
    EXPECT_EQ(SettingFromAnotherProcess("webroot"), "C:\\Apache\\htdocs");
}

TEST_F(CopyFiles, StopsTheStreamingServerBeforeAndStartsItAfter) {
    OpenAndCopy();
    const std::vector<std::string> calls = NetCalls(3);
    ASSERT_EQ(calls.size(), 3u);
    // The two stops run side by side (neither is waited for); the start comes after the copy.
    EXPECT_EQ(std::set<std::string>(calls.begin(), calls.begin() + 2),
              (std::set<std::string>{"net stop rmserver", "net stop Helix Server"}));
    EXPECT_EQ(calls[2], "net start rmserver");
}

TEST_F(CopyFiles, WithoutAnArgumentTheFoldersComeFromTheCurrentFolder) {
    SetCommandLine("");
    ASSERT_FALSE(platform::SetCurrentDirectory("C:\\Install Media\\tavikV2"));
    OpenAndCopy();
    EXPECT_EQ(harness.MessageTexts(), std::vector<std::string>{});
    EXPECT_EQ(Globals().SourceDir, "");
    EXPECT_EQ(ReadFile(c / "Apache/htdocs/doc/manual.html"), "manual");
}

// Media in a host folder whose name no Windows name can be ("CD:1", listed as "CD?1"): started
// there, as the launcher starts it (its current folder and "\\tavikV2") or without an argument,
// the installer copies from it.
TEST_F(CopyFiles, CopiesFromMediaInAFolderWhoseNameHoldsAColon) {
    fs::rename(c / "Install Media", c / "CD:1");
    for (const bool fromLauncher : {true, false}) {
        SCOPED_TRACE(fromLauncher ? "with the launcher's argument" : "without an argument");
        fs::remove_all(c / "Apache");
        MakeFolder("Apache");
        Globals().FilesCopied = false;
        harness.messages.clear();
        if (fromLauncher) {
            fs::current_path(c / "CD:1");
            ASSERT_EQ(platform::CurrentDirectory(), "C:\\CD?1");
            SetCommandLine(platform::CurrentDirectory() + "\\tavikV2");
        } else {
            fs::current_path(c / "CD:1" / "tavikV2");
            SetCommandLine("");
        }
        OpenAndCopy();
        EXPECT_EQ(harness.MessageTexts(), std::vector<std::string>{});
        EXPECT_EQ(ReadFile(c / "Apache/cgi-bin/rmscan"), "scanner");
        EXPECT_EQ(ReadFile(c / "Apache/htdocs/images/logo.txt"), "logo");
        EXPECT_EQ(ReadFile(c / "Program Files/Helix/plugins/livewatch.so"), "plug-in");
        EXPECT_TRUE(Globals().FilesCopied);
        Form::EndProgram();
    }
}

TEST_F(CopyFiles, AnExistingDestinationKeepsItsOtherFilesAndGetsOursOverwritten) {
    Made(c / "Apache/cgi-bin");
    WriteFile(c / "Apache/cgi-bin/other.pl", "theirs");
    WriteFile(c / "Apache/cgi-bin/rmscan", "old scanner");
    OpenAndCopy();
    EXPECT_EQ(ReadFile(c / "Apache/cgi-bin/other.pl"), "theirs");
    EXPECT_EQ(ReadFile(c / "Apache/cgi-bin/rmscan"), "scanner");
}

TEST_F(CopyFiles, TheAttributeWalksMakeEveryVisibleFileWritable) {
    // Read-only files the copy does not touch, in the web root and below it, and a hidden one.
    Made(c / "Apache/htdocs/old");
    WriteFile(c / "Apache/htdocs/untouched.txt", "x");
    WriteFile(c / "Apache/htdocs/old/deep.txt", "x");
    WriteFile(c / "Apache/htdocs/.hidden.txt", "x");
    for (const char* f : {"untouched.txt", "old/deep.txt", ".hidden.txt"}) {
        MakeReadOnly(c / "Apache/htdocs" / f);
    }
    OpenAndCopy();
    EXPECT_EQ(harness.MessageTexts(), std::vector<std::string>{});
    EXPECT_FALSE(ReadOnly("C:\\Apache\\htdocs\\readonly.html")) << "the read-only source's copy";
    EXPECT_TRUE(ReadOnly("C:\\Install Media\\tavikV2\\tavik_content\\readonly.html"));
    EXPECT_FALSE(ReadOnly("C:\\Apache\\htdocs\\untouched.txt"));
    EXPECT_FALSE(ReadOnly("C:\\Apache\\htdocs\\old\\deep.txt"));
    EXPECT_TRUE(ReadOnly("C:\\Apache\\htdocs\\.hidden.txt")) << "hidden files are not seen";
}

TEST_F(CopyFiles, TheAttributeWalksKeepToTheirFoldersThroughLinks) {
    // Read-only files outside the web root, reached from it by a folder and a file link, and a
    // link that loops back into the web root.
    WriteFile(Made(c / "Outside") / "data.txt", "x");
    WriteFile(c / "Outside" / "single.txt", "x");
    MakeReadOnly(c / "Outside" / "data.txt");
    MakeReadOnly(c / "Outside" / "single.txt");
    Made(c / "Apache/htdocs/inner");
    WriteFile(c / "Apache/htdocs/inner/kept.txt", "x");
    MakeReadOnly(c / "Apache/htdocs/inner/kept.txt");
    fs::create_directory_symlink("../../Outside", c / "Apache/htdocs/data");
    fs::create_symlink("../../Outside/single.txt", c / "Apache/htdocs/single.txt");
    fs::create_directory_symlink(".", c / "Apache/htdocs/loop");
    fs::create_directory_symlink("..", c / "Apache/htdocs/inner/back");

    frmCopyFiles* page = OpenAndCopy();
    EXPECT_EQ(harness.MessageTexts(), std::vector<std::string>{});
    EXPECT_EQ(page->Label1->text(), "Done!");
    EXPECT_TRUE(ReadOnly("C:\\Outside\\data.txt"));
    EXPECT_TRUE(ReadOnly("C:\\Outside\\single.txt"));
    EXPECT_FALSE(ReadOnly("C:\\Apache\\htdocs\\inner\\kept.txt"));
}

TEST_F(CopyFiles, AFailureShowsBothMessagesAndKeepsStep3OutOfReach) {
    fs::remove_all(media / "rs_lib");
    frmCopyFiles* page = OpenAndCopy();
    ASSERT_EQ(harness.messages.size(), 2u);
    EXPECT_EQ(harness.messages[0].text, platform::ErrorDescription(platform::kPathNotFound));
    EXPECT_EQ(harness.messages[1].text, kCopyFailed);
    for (const auto& m : harness.messages) {
        EXPECT_EQ(m.caption, "install");
        EXPECT_EQ(m.icon, MessageIcon::None);
    }
    EXPECT_FALSE(page->btnNext->isEnabled());
    EXPECT_TRUE(page->btnBack->isEnabled());
    EXPECT_TRUE(page->btnCancel->isEnabled());
    EXPECT_EQ(page->Label1->text(), "Copying files...");
    EXPECT_EQ(page->ProgressBar1->value(), 5);
    EXPECT_FALSE(Globals().FilesCopied);
    // Nothing after the failing step ran.
    EXPECT_EQ(platform::GetSetting("TAVIK", "Uninstall", "webcgi", "<none>"), "<none>");
    EXPECT_EQ(ReadIniValue("System", "basedir", "", "C:\\Apache\\cgi-bin\\system.conf"), "");
    const std::vector<std::string> calls = NetCalls(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(NetCalls(2).size(), 2u) << "the streaming server is not started again";

    // Back to Step 2, which shows the globals; Next copies again from the first step.
    WriteFile(Made(media / "rs_lib") / "livewatch.so", "plug-in");
    fs::remove(c / "Apache/cgi-bin/rmscan");
    page->btnBack->click();
    frmStep2* step2 = harness.Find<frmStep2>();
    ASSERT_NE(step2, nullptr);
    EXPECT_EQ(step2->editCgi->text(), "C:\\Apache\\cgi-bin");
    step2->btnNext->click();
    page = harness.Find<frmCopyFiles>();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->btnNext->isEnabled());
    EXPECT_TRUE(page->Timer1.isActive());
    page->Timer1_Timer();
    EXPECT_EQ(harness.messages.size(), 2u);
    EXPECT_TRUE(fs::exists(c / "Apache/cgi-bin/rmscan")) << "copied again from step 1";
    EXPECT_TRUE(page->btnNext->isEnabled());
}

// A full disk (here a file-size limit, which the program turns into a failed write) is "Disk
// full", and the settings file that could not be copied whole is not there at all.
TEST_F(CopyFiles, AFullDiskIsDiskFullAndLeavesNoPartOfANewFile) {
    std::string big;
    while (big.size() < 80 * 1024)
        big += "ext" + std::to_string(big.size()) + "=application/x-type\r\n";
    WriteFile(media / "tavik_conf" / "system.conf", "[System]\r\n[MIME-types]\r\n" + big);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);  // as the program's main does
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit small{20 * 1024, limit.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    frmCopyFiles* page = OpenAndCopy();
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previous);

    ASSERT_EQ(harness.messages.size(), 2u);
    EXPECT_EQ(harness.messages[0].text, "Disk full");
    EXPECT_EQ(harness.messages[1].text, kCopyFailed);
    EXPECT_FALSE(page->btnNext->isEnabled());
    EXPECT_TRUE(fs::exists(c / "Apache/cgi-bin/rmscan")) << "the step before copied";
    EXPECT_FALSE(fs::exists(c / "Apache/cgi-bin/system.conf"));
}

// --- the keys on the copy page, as the user presses them on the shown window ---

class CopyPageKeys : public CopyFiles {
protected:
    // Opens the page as Step 2's Next does and lets the window system make it active.
    frmCopyFiles* OpenShown() {
        frmCopyFiles* page = SwitchTo<frmCopyFiles>(nullptr);
        EXPECT_TRUE(FormHarness::Activate(page));
        return page;
    }

    // Each message box is a window of its own, as the real one is: it becomes the active
    // window, and once answered the window system gives the activation back to `owner`
    // through the event queue, after the code that showed the box has run on.
    void BoxesAreWindowsOver(QWidget* owner) {
        SetMessageBoxHandler([this, owner](const MessageBoxRequest& request) {
            harness.messages.push_back(request);
            QWidget box;
            box.setWindowTitle(QString::fromStdString(request.caption));
            box.setGeometry(0, 0, 120, 60);
            box.show();
            EXPECT_TRUE(FormHarness::Activate(&box));
            box.hide();
            owner->activateWindow();
        });
    }

    // The page is still the one open page, and the program has not ended.
    bool StillOnThePage(frmCopyFiles* page) const {
        return harness.programEnds == 0 && harness.Find<frmCopyFiles>() == page &&
               harness.LoadedCount() == 1u;
    }
};

TEST_F(CopyPageKeys, AfterACopyNextHasTheFocusAndEnterOpensStep3) {
    frmCopyFiles* page = OpenShown();
    // The copy's timer fires a second after the page opened.
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->Label1->text() == "Done!"; }, 10000));
    EXPECT_EQ(QApplication::focusWidget(), page->btnNext);
    // The user goes to another window and comes back.
    ASSERT_TRUE(FormHarness::ComeBackTo(page));
    EXPECT_EQ(QApplication::focusWidget(), page->btnNext);
    FormHarness::Type(page, Qt::Key_Return);
    EXPECT_EQ(harness.programEnds, 0);
    EXPECT_NE(harness.Find<frmStep3>(), nullptr);
    EXPECT_EQ(harness.Find<frmCopyFiles>(), nullptr);
}

TEST_F(CopyPageKeys, AfterAFailedCopyEnterPressesNothing) {
    fs::remove_all(media / "rs_lib");
    frmCopyFiles* page = OpenShown();
    BoxesAreWindowsOver(page);
    page->Timer1_Timer();
    ASSERT_EQ(harness.MessageTexts().size(), 2u);
    ASSERT_TRUE(QTest::qWaitForWindowActive(page));
    harness.Wait(100);
    EXPECT_NE(QApplication::focusWidget(), page->btnCancel);
    EXPECT_NE(QApplication::focusWidget(), page->btnBack);
    FormHarness::Type(page, Qt::Key_Return);
    ASSERT_TRUE(StillOnThePage(page)) << "program ends: " << harness.programEnds;
    ASSERT_TRUE(FormHarness::ComeBackTo(page));
    FormHarness::Type(page, Qt::Key_Return);
    EXPECT_TRUE(StillOnThePage(page)) << "program ends: " << harness.programEnds;
}

TEST_F(CopyPageKeys, EnterOnCancelOrBackThatTheUserFocusedPressesIt) {
    const struct {
        bool copyFails;
        std::vector<Qt::Key> keys;  // before Enter
        bool cancelled;             // else back on Step 2
    } cases[] = {
        {false, {Qt::Key_Tab}, true},  // from Next round to Cancel
        {false, {Qt::Key_Backtab}, false},
        {true, {Qt::Key_Tab}, true},
        {true, {Qt::Key_Tab, Qt::Key_Tab}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.copyFails ? "failed" : "copied") + ", " +
                     std::to_string(c.keys.size()) + " keys");
        Globals().FilesCopied = false;
        if (c.copyFails)
            fs::remove_all(media / "rs_lib");
        else
            WriteFile(Made(media / "rs_lib") / "livewatch.so", "plug-in");
        const int ends = harness.programEnds;
        frmCopyFiles* page = OpenShown();
        page->Timer1_Timer();
        for (Qt::Key key : c.keys)
            FormHarness::Type(page, key);
        FormHarness::Type(page, Qt::Key_Return);
        EXPECT_EQ(harness.programEnds, ends + (c.cancelled ? 1 : 0));
        EXPECT_EQ(harness.Find<frmCopyFiles>(), nullptr);
        if (!c.cancelled) {
            ASSERT_NE(harness.Find<frmStep2>(), nullptr);
            harness.Find<frmStep2>()->Unload();
        }
    }
}

TEST_F(CopyFiles, AfterASuccessComingBackShowsDoneWithoutCopying) {
    frmCopyFiles* page = OpenAndCopy();
    page->btnBack->click();
    frmStep2* step2 = harness.Find<frmStep2>();
    ASSERT_NE(step2, nullptr);
    EXPECT_EQ(step2->editRoot->text(), "C:\\Apache\\htdocs");
    fs::remove(c / "Apache/cgi-bin/rmscan");
    step2->btnNext->click();
    page = harness.Find<frmCopyFiles>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Label1->text(), "Done!");
    EXPECT_EQ(page->ProgressBar1->value(), 6);
    EXPECT_FALSE(page->Timer1.isActive());
    EXPECT_FALSE(page->btnBack->isEnabled()) << "Back keeps its design state";
    EXPECT_TRUE(page->btnNext->isEnabled());
    EXPECT_TRUE(page->btnCancel->isEnabled());
    harness.Wait(1200);
    EXPECT_FALSE(fs::exists(c / "Apache/cgi-bin/rmscan")) << "nothing copied";
}

TEST_F(CopyFiles, CancelAfterTheCopyLeavesEverythingInPlace) {
    OpenAndCopy()->btnCancel->click();
    EXPECT_EQ(harness.programEnds, 1);
    EXPECT_EQ(harness.LoadedCount(), 0u);
    EXPECT_EQ(ReadFile(c / "Apache/cgi-bin/rmscan"), "scanner");
    EXPECT_EQ(platform::GetSetting("TAVIK", "Uninstall", "webcgi"), "C:\\Apache\\cgi-bin");
    EXPECT_EQ(ReadIniValue("System", "basedir", "", "C:\\Apache\\cgi-bin\\system.conf"),
              "C:\\Program Files\\Helix\\Content");
}

TEST_F(CopyFiles, AnEmptyFolderTouchesNothing) {
    // An empty box on Step 2 would otherwise make the walks and the copy work on the root of
    // the current drive.
    Globals().StreamServerDir = "";
    frmCopyFiles* page = OpenAndCopy();
    EXPECT_EQ(harness.MessageTexts(),
              (std::vector<std::string>{platform::ErrorDescription(platform::kPathNotFound),
                                        kCopyFailed}));
    EXPECT_FALSE(page->btnNext->isEnabled());
    EXPECT_FALSE(fs::exists(c / "Apache/cgi-bin"));
    EXPECT_FALSE(fs::exists(platform::NetLogPath()));
}

// Host names that list the same ("a?.txt" for each of these) are each a file of the walk's own.
TEST_F(CopyFiles, TheAttributeWalkReachesEveryNameThatListsTheSame) {
    const fs::path names = Made(c / "Apache/htdocs/names");
    const std::vector<std::string> same = {"a\\.txt", "a*.txt", "a\u65E5.txt", "a\u672C.txt",
                                           "a\u4E2D.txt"};
    for (const std::string& name : same) {
        WriteFile(names / name, "x");
        MakeReadOnly(names / name);
    }
    EXPECT_FALSE(SetFileAttr("C:\\Apache\\htdocs"));
    for (const std::string& name : same) {
        EXPECT_TRUE((fs::status(names / name).permissions() & fs::perms::owner_write) !=
                    fs::perms::none)
            << name;
    }
}

TEST_F(CopyFiles, TheAttributeWalkHasNoLimitOnAFoldersEntries) {
    // More entries than a 16-bit place in the listing can count.
    const fs::path big = Made(c / "Big");
    for (int i = 0; i < 32800; ++i) {
        std::ofstream(big / ("f" + std::to_string(i)));
    }
    Made(big / "zz-sub");
    WriteFile(big / "zz-sub" / "inner.txt", "x");
    MakeReadOnly(big / "zz-sub" / "inner.txt");
    MakeReadOnly(big / "f32799");
    EXPECT_FALSE(SetFileAttr("C:\\Big"));
    EXPECT_FALSE(ReadOnly("C:\\Big\\f32799"));
    EXPECT_FALSE(ReadOnly("C:\\Big\\zz-sub\\inner.txt"));
}

// A local user who may write a folder of the web root swaps a name there between a file and a
// link to a read-only file outside while the attribute walk runs again and again: the walk never
// makes the file outside writable.
TEST_F(CopyFiles, TheAttributeWalkNeverChangesAFileOutsideThroughALinkSwappedIn) {
    constexpr uid_t kNobody = 65534;
    const fs::path site = Made(c / "Apache/htdocs/site");
    testing_support::TempDir outside;
    const fs::path target = outside.path() / "target";
    WriteFile(target, "root's own");
    MakeReadOnly(target);
    fs::permissions(outside.path(), fs::perms(0755));
    ASSERT_TRUE(testing_support::GiveFolderTo(site, machine.path(), kNobody));

    testing_support::LinkSwapper swapper(site / "page.html", target, kNobody,
                                         testing_support::LinkSwapper::Between::AFile);
    ASSERT_TRUE(swapper.SeenAtWork());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int walks = 0;
    for (; walks < 1500 && std::chrono::steady_clock::now() < deadline; ++walks) {
        // A walk may fail when it meets the link; that is all the swap may do.
        SetFileAttr("C:\\Apache\\htdocs");
        ASSERT_EQ(fs::status(target).permissions() & fs::perms::owner_write, fs::perms::none)
            << "made writable through the link after " << walks << " walks";
    }
    EXPECT_GE(walks, 100) << "too few walks to have met the swaps";
}

TEST_F(CopyFiles, TheAssembledMediaCopiesWhole) {
    const fs::path assembled = fs::path(ORVANE_TEST_BINARY_DIR) / "installation-media/tavikV2";
    ASSERT_TRUE(fs::exists(assembled / "tavik_conf/system.conf")) << assembled;
    SetCommandLine(platform::WindowsPath(assembled));
    OpenAndCopy();
    EXPECT_EQ(harness.MessageTexts(), std::vector<std::string>{});
    EXPECT_TRUE(fs::exists(c / "Apache/htdocs/index.html"));
    EXPECT_TRUE(fs::exists(c / "Apache/htdocs/doc/index.html"));
    EXPECT_EQ(ReadIniValue("System", "basedir", "", "C:\\Apache\\cgi-bin\\system.conf"),
              "C:\\Program Files\\Helix\\Content");
}

}  // namespace
