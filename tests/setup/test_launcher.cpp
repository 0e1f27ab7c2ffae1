// The launcher: its window, the descriptions that follow the mouse, and what each painted button
// starts from the installation media (seen through small programs that record how they were
// started).
#define QTEST_QPA_MOUSE_HANDLING  // mouse events go through the window, hit-tested as a user's
#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/twips.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "setup/Form1.h"
#include "setup/pictures.h"
#include "support/form_harness.h"
#include "support/machine_prefix.h"
#include "support/temp_dir.h"

using testing_support::FormHarness;
using testing_support::ScopedMachine;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// A fresh machine whose drive D is an empty folder, the current folder while the test runs.
class LauncherTest : public ::testing::Test {
protected:
    // Keeps the host folder so it can be restored. A true return from MapDrive fails the test
    // before drive D is entered.
    void SetUp() override {
        previousFolder_ = fs::current_path();
        ASSERT_FALSE(platform::MapDrive('d', drive_.path().string()));
        Enter("D:\\");
    }
    // Restores the host folder so the next test starts from where this one began.
    void TearDown() override { fs::current_path(previousFolder_); }

    // Makes `windowsFolder` (on drive D) the current folder, creating it when missing.
    void Enter(const std::string& windowsFolder) {
        // HostPath gives the host folder behind the Windows-style name. For example, D:\Setup
        // Media maps into the temporary drive folder.
        const fs::path host = platform::HostPath(windowsFolder);
        fs::create_directories(host);
        fs::current_path(host);
        // The Windows-style view must read back exactly the name entered, such as D:\Setup Media.
        ASSERT_EQ(platform::CurrentDirectory(), windowsFolder);
    }

    // Puts a program at `host` that records, one line each, its own path, the arguments part of
    // its command line and its current folder, appending to `host` + ".log".
    static fs::path Recorder(const fs::path& host) {
        fs::create_directories(host.parent_path());
        // The log sits beside the program, for example install.exe.log.
        const fs::path log = host.string() + ".log";
        // The script appends, so each start adds three lines: two starts give six. An empty
        // command-line variable still yields an empty second line.
        std::ofstream(host) << "#!/bin/sh\n"
                            << "printf '%s\\n%s\\n%s\\n' \"$0\" \"$ORVANE_COMMAND_LINE\" \"$(pwd)\""
                            << " >> '" << log.string() << "'\n";
        // Adds the owner's execute bit so the script can be started as a program.
        fs::permissions(host, fs::perms::owner_all, fs::perm_options::add);
        return log;
    }

    // The lines a recorder wrote, once it has written `lines` of them (it runs on its own).
    static std::vector<std::string> Recorded(const fs::path& log, std::size_t lines = 3) {
        // Polls up to 500 times, 10 ms apart, rereading the whole file each time because the
        // recorder may still be writing. Once time runs out it returns whatever it read, so the
        // caller's comparison shows the short result.
        std::vector<std::string> got;
        for (int i = 0; i < 500; ++i) {
            got.clear();
            std::ifstream in(log);
            for (std::string line; std::getline(in, line);)
                got.push_back(line);
            if (got.size() >= lines)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return got;
    }

    // The host folder behind drive D, which is the media root while the current folder is D:\.
    fs::path Media() const { return drive_.path(); }

    // Waits for the window to be exposed so that later mouse events are hit-tested against a drawn
    // window.
    Form1* Open() {
        auto* form = SwitchTo<Form1>(nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form));
        return form;
    }

    // Clicks the centre of the control in window coordinates. The click reaches whatever is
    // visible there, so a hidden control is not hit.
    static void Click(Form1* form, ImageControl* control) {
        QTest::mouseClick(form, Qt::LeftButton, {}, control->geometry().center());
    }

    ScopedMachine machine_;
    TempDir drive_;
    // Collects the message boxes, program ends and loaded forms that the tests check.
    FormHarness harness_{"setup"};

private:
    fs::path previousFolder_;
};

TEST_F(LauncherTest, WindowIsThePictureWithNineControlsInPlace) {
    Form1* form = Open();
    // 9600 by 7200 twips is the same 640 by 480 pixels, at 15 twips per pixel.
    EXPECT_EQ(form->size(), QSize(640, 480));
    EXPECT_EQ(form->size(), TwipsSize(9600, 7200));
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form->windowTitle(), QString());
    EXPECT_EQ(form->Background().size(), QSize(640, 480));

    struct Place {
        ImageControl* control;
        QRect pixels;
        bool description;
    };
    // The four descriptions share one place, except that the streaming server's starts one pixel
    // further left, at x 262.
    const Place places[] = {
        {form->imgRealServerDesc, {262, 230, 360, 232}, true},
        {form->imgTavikDesc, {263, 230, 360, 232}, true},
        {form->imgTavikBtn, {32, 408, 273, 65}, false},
        {form->imgMySqlBtn, {32, 344, 273, 65}, false},
        {form->imgRealServerbtn, {32, 192, 273, 65}, false},
        {form->imgApacheBtn, {32, 264, 271, 64}, false},
        {form->imgExitBtn, {488, 456, 129, 25}, false},
        {form->imgMySqlDesc, {263, 230, 360, 232}, true},
        {form->imgApacheDesc, {263, 230, 360, 232}, true},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.control->objectName().toStdString());
        EXPECT_EQ(form->findChild<ImageControl*>(p.control->objectName()), p.control);
        EXPECT_EQ(p.control->geometry(), p.pixels);
        // Descriptions start hidden and every hot spot starts visible.
        EXPECT_EQ(p.control->isVisible(), false == p.description) << "descriptions start hidden";
        if (p.description) {
            EXPECT_EQ(p.control->Picture().size(), QSize(360, 232));
            EXPECT_NE(p.control->cursor().shape(), Qt::BitmapCursor);
        } else {
            // Hot spots draw nothing. They show the bitmap hand cursor with its point at (5, 0),
            // while descriptions keep a stock cursor.
            EXPECT_TRUE(p.control->Picture().isNull()) << "a hot spot is transparent";
            EXPECT_EQ(p.control->cursor().shape(), Qt::BitmapCursor);
            EXPECT_EQ(p.control->cursor().hotSpot(), QPoint(5, 0));
        }
    }
    EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor);
}

TEST(LauncherPictures, SizesColoursAndCursor) {
    for (LauncherPackage package : {LauncherPackage::StreamingServer, LauncherPackage::Apache,
                                    LauncherPackage::MySql, LauncherPackage::Orvane}) {
        const QImage picture = PackageDescription(package);
        EXPECT_EQ(picture.size(), QSize(360, 232));
        EXPECT_EQ(picture.format(), QImage::Format_RGB888);
    }
    EXPECT_NE(PackageDescription(LauncherPackage::Apache),
              PackageDescription(LauncherPackage::MySql));

    // The button spans x 32 to 304 and y 192 to 256, so (400, 200) lies outside it.
    const QRect button(32, 192, 273, 65);
    const QImage bare = LauncherBackground({});
    const QImage painted = LauncherBackground({{button, QStringLiteral("Helix Server")}});
    EXPECT_EQ(painted.size(), QSize(640, 480));
    EXPECT_EQ(painted.format(), QImage::Format_RGB888);
    EXPECT_NE(painted.pixel(button.center()), bare.pixel(button.center()));
    EXPECT_EQ(painted.pixel(400, 200), bare.pixel(400, 200)) << "only the button's place changes";

    const QCursor hand = HotSpotCursor();
    EXPECT_EQ(hand.hotSpot(), QPoint(5, 0));
    const QImage mask = hand.mask().toImage();
    EXPECT_EQ(mask.size(), QSize(32, 32));
    EXPECT_EQ(hand.bitmap().size(), QSize(32, 32));
    // The mask at the hot point differs from the corner's, so the point falls on the drawn hand.
    EXPECT_NE(mask.pixelIndex(5, 0), mask.pixelIndex(0, 0)) << "the hot point is on the hand";

    const QImage icon = LauncherIcon().pixmap(32, 32).toImage();
    EXPECT_EQ(icon.size(), QSize(32, 32));
}

// Which description is visible: 'R', 'A', 'M', 'T', or '-' for none.
char Shown(const Form1& form) {
    std::string shown;
    if (form.imgRealServerDesc->isVisible())
        shown += 'R';
    if (form.imgApacheDesc->isVisible())
        shown += 'A';
    if (form.imgMySqlDesc->isVisible())
        shown += 'M';
    if (form.imgTavikDesc->isVisible())
        shown += 'T';
    EXPECT_LE(shown.size(), 1u) << "at most one description at a time: " << shown;
    return shown.empty() ? '-' : shown[0];
}

TEST_F(LauncherTest, DescriptionsFollowTheMouse) {
    const QPoint background(400, 120);
    const QPoint realServer(100, 220), apache(100, 290), mySql(100, 370), tavik(100, 440);
    const QPoint exitButton(600, 470);
    // (450, 330) lies inside the description area (x 262 to 622, y 230 to 461) and on no button.
    const QPoint onPicture(450, 330);           // inside every description, on no hot spot
    // MySQL's button spans x 32 to 304 and y 344 to 408, so this point is covered by any shown
    // description.
    const QPoint buttonUnderPicture(290, 380);  // MySQL's right end, under a shown picture
    // The exit button spans y 456 to 480, and its rows 456 to 461 lie under the description area.
    const QPoint exitUnderPicture(540, 458);    // the exit button's top rows

    struct Step {
        QPoint to;
        char shown;
        const char* why;
    };
    const std::vector<Step> steps = {
        {background, '-', "nothing shown at start"},
        {onPicture, '-', "a hidden picture does not catch the mouse"},
        {realServer, 'R', "first button"},
        {apache, 'A', "straight from one button to the next"},
        {mySql, 'M', "third button"},
        {tavik, 'T', "fourth button"},
        {exitButton, 'T', "the exit button leaves the pictures as they are"},
        {onPicture, 'T', "the shown picture itself leaves it shown"},
        {background, '-', "the bare background hides it"},
        {apache, 'A', ""},
        {buttonUnderPicture, 'M', "a button keeps the part of it that a picture covers"},
        {exitUnderPicture, 'M', "so does the exit button"},
        {realServer, 'R', ""},
        {QPoint(630, 10), '-', "top right corner"},
    };
    Form1* form = Open();
    for (const Step& step : steps) {
        QTest::mouseMove(form, step.to);
        EXPECT_EQ(Shown(*form), step.shown)
            << "at " << step.to.x() << "," << step.to.y() << ": " << step.why;
    }
}

// Only tavikV2/install exists, without the expected name. Each button must report its missing
// package, and the log must never appear.
TEST_F(LauncherTest, MissingPackageTellsWhichAndStartsNothing) {
    // The files are missing, but every program is there under another name: nothing may start.
    const fs::path log = Recorder(Media() / "tavikV2" / "install");
    struct Case {
        // A pointer to a member, so each case picks its button from the form opened below.
        ImageControl* Form1::*button;
        const char* message;
    };
    const Case cases[] = {
        {&Form1::imgRealServerbtn, "This package does not contain installation for Helix Server"},
        {&Form1::imgApacheBtn, "This package does not contain installation for Apache Web Server"},
        {&Form1::imgMySqlBtn, "This package does not contain installation for MySQL Server"},
        {&Form1::imgTavikBtn,
         "This package does not contain installation for QM-TAVIK Orvane software"},
    };
    Form1* form = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Cleared so each click is checked against its own single message.
        harness_.messages.clear();
        Click(form, form->*c.button);
        ASSERT_EQ(harness_.messages.size(), 1u);
        EXPECT_EQ(harness_.messages[0].text, c.message);
        EXPECT_EQ(harness_.messages[0].caption, "TAVIK-Setup");
        EXPECT_EQ(harness_.messages[0].icon, MessageIcon::Critical);
        EXPECT_EQ(harness_.LoadedCount(), 1u) << "the window stays";
    }
    // The hidden description's centre, (442, 346), is bare background, so the count stays at the
    // one message from the last case.
    Click(form, form->imgRealServerDesc);  // hidden: the click lands on the background
    EXPECT_EQ(harness_.messages.size(), 1u);
    // The recorder would run on its own, so the test gives it 100 ms before checking that no log
    // exists.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(log));

    // Exit ends the program once and unloads the only form.
    Click(form, form->imgExitBtn);
    EXPECT_EQ(harness_.programEnds, 1);
    EXPECT_EQ(harness_.LoadedCount(), 0u);
}

TEST_F(LauncherTest, InstallersStartFromTheMediaWithoutWaiting) {
    Enter("D:\\Setup Media");
    const fs::path root = platform::HostPath("D:\\Setup Media");
    // Names on the media differ in case from the launcher's: Windows file names ignore it.
    const fs::path realServer = Recorder(root / "RealServer" / "rs900-win32.exe");
    const fs::path mySql = Recorder(root / "mysql" / "mysql-31.23.42-win" / "SETUP.EXE");
    const fs::path msiexec =
        Recorder(platform::HostPath(platform::SystemDirectory()) / "msiexec.exe");
    // The Apache package is a plain file; it is run through the msiexec recorder in the system
    // folder.
    fs::create_directories(root / "apache");
    std::ofstream(root / "apache" / "apache_1.3.20-win32-no_src-r2.msi") << "package";

    Form1* form = Open();
    Click(form, form->imgRealServerbtn);
    Click(form, form->imgRealServerbtn);  // a second click starts it a second time
    Click(form, form->imgMySqlBtn);
    Click(form, form->imgApacheBtn);
    // Starting anything successfully shows no message.
    EXPECT_EQ(harness_.MessageTexts(), std::vector<std::string>{});

    const std::string folder = root.string();
    EXPECT_EQ(
        Recorded(realServer, 6),
        (std::vector<std::string>{(root / "RealServer" / "rs900-win32.exe").string(), "", folder,
                                  (root / "RealServer" / "rs900-win32.exe").string(), "", folder}));
    // Installers run as programs get an empty arguments part, and every installer runs with the
    // media root as its current folder.
    EXPECT_EQ(Recorded(mySql),
              (std::vector<std::string>{
                  (root / "mysql" / "mysql-31.23.42-win" / "SETUP.EXE").string(), "", folder}));
    const std::vector<std::string> apache = Recorded(msiexec);
    ASSERT_EQ(apache.size(), 3u);
    // msiexec gets the package path relative to the media root, spelled with a backslash.
    EXPECT_EQ(apache[1], "/i apache\\apache_1.3.20-win32-no_src-r2.msi");
    EXPECT_EQ(apache[2], folder);
    EXPECT_EQ(harness_.LoadedCount(), 1u);
}

TEST_F(LauncherTest, WithoutWindowsInstallerItsSetupStartsMinimisedInstead) {
    fs::create_directories(Media() / "apache");
    std::ofstream(Media() / "apache" / "apache_1.3.20-win32-no_src-r2.msi") << "package";
    Form1* form = Open();

    // Neither msiexec.exe nor instmsiw.exe anywhere: the user hears of both.
    Click(form, form->imgApacheBtn);
    // Two messages: this notice first, then the failure to start the redistributable.
    const std::string notice =
        "Windows Installer needs to be installed first.\r\nInstalling now...\r\nPlease restart "
        "installation of Apache server upon completion of Windows Installer installation.";
    ASSERT_EQ(harness_.messages.size(), 2u);
    EXPECT_EQ(harness_.messages[0].text, notice);
    EXPECT_EQ(harness_.messages[0].caption, "setup");
    EXPECT_EQ(harness_.messages[0].icon, MessageIcon::None);
    EXPECT_EQ(harness_.messages[1].text, "Cannot start instmsiw.exe\r\nFile not found");
    EXPECT_EQ(harness_.messages[1].caption, "TAVIK-Setup");
    EXPECT_EQ(harness_.messages[1].icon, MessageIcon::Critical);

    // The redistributable lies beside the launcher: it is started, the Apache installer is not.
    harness_.messages.clear();
    // Placed at the media root, beside the launcher.
    const fs::path instmsiw = Recorder(Media() / "instmsiw.exe");
    Click(form, form->imgApacheBtn);
    EXPECT_EQ(harness_.MessageTexts(), std::vector<std::string>{notice});
    // The redistributable is started with no arguments.
    const std::vector<std::string> started = Recorded(instmsiw);
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[1], "");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // After 100 ms the log still holds three lines, so there was one start and no second start for
    // the Apache installer.
    EXPECT_EQ(Recorded(instmsiw, 3).size(), 3u) << "started once, the Apache installer not again";
}

TEST_F(LauncherTest, ProgramThatCannotRunIsReported) {
    // A file that may not be run, and one that may but is no program: each is told with the
    // host's reason.
    const struct {
        bool runnable;
        const char* reason;
    } cases[] = {{false, "Permission denied"}, {true, "Exec format error"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        const fs::path package = Media() / "realserver" / "rs900-win32.exe";
        fs::create_directories(package.parent_path());
        // Rewrites the same file on each pass. Only the execute bit differs between the two cases.
        std::ofstream(package) << "not a program";
        fs::permissions(package, fs::perms::owner_exec,
                        c.runnable ? fs::perm_options::add : fs::perm_options::remove);
        Form1* form = Open();
        harness_.messages.clear();
        Click(form, form->imgRealServerbtn);
        ASSERT_EQ(harness_.messages.size(), 1u);
        // The message names the path relative to the media in the launcher's own spelling, then
        // the host's reason after CR LF.
        EXPECT_EQ(harness_.messages[0].text,
                  std::string("Cannot start realserver\\rs900-win32.exe\r\n") + c.reason);
        EXPECT_EQ(harness_.messages[0].icon, MessageIcon::Critical);
        EXPECT_EQ(harness_.LoadedCount(), 1u);
        // Ends the program so the second case opens the window anew.
        Form::EndProgram();
    }
}

TEST_F(LauncherTest, EnterStartsNothing) {
    // The window has no default button and no control that takes the focus.
    const fs::path log = Recorder(Media() / "realserver" / "rs900-win32.exe");
    Form1* form = Open();
    // Enter must reach no button, start no recorder and show no message.
    FormHarness::PressEnterOn(form);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(log));
    EXPECT_TRUE(harness_.messages.empty());
    EXPECT_EQ(harness_.LoadedCount(), 1u);
}

TEST_F(LauncherTest, InstallGetsItsFolderAndTheLaunchersCurrentFolder) {
    struct Case {
        std::string current;
        std::string argument;
    };
    // The argument is the current folder plus \tavikV2. At a drive's root this gives a doubled
    // backslash, and a space stays unquoted.
    const Case cases[] = {
        {"D:\\", "D:\\\\tavikV2"},  // a drive's root already ends in a backslash
        {"D:\\SETUP", "D:\\SETUP\\tavikV2"},
        {"D:\\My Media", "D:\\My Media\\tavikV2"},  // no quotes, not split
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        Enter(c.current);
        const fs::path here = platform::HostPath(c.current);
        const fs::path log = Recorder(here / "tavikV2" / "install.exe");
        Form1* form = Open();
        Click(form, form->imgTavikBtn);
        EXPECT_EQ(harness_.MessageTexts(), std::vector<std::string>{});
        EXPECT_EQ(Recorded(log),
                  (std::vector<std::string>{(here / "tavikV2" / "install.exe").string(), c.argument,
                                            here.string()}));
        // Unloads the form so the next case opens it with the new current folder.
        form->Unload();
    }
}

TEST_F(LauncherTest, CurrentFolderThatDoesNotFitTheBufferIsLeftOut) {
    // "D:\" and components up to a folder of exactly `length` characters.
    auto folderOfLength = [](std::size_t length) {
        // Built from up to 100 x's per component, separated by backslashes. For 254: 3 becomes
        // 103, a backslash makes 104, then 204, a backslash makes 205, and a last part of 49 x's
        // gives 254.
        std::string folder = "D:\\";
        while (folder.size() < length) {
            const std::size_t room = length - folder.size();
            const std::size_t part = std::min<std::size_t>(room > 101 ? 100 : room, 100);
            folder += std::string(part, 'x');
            if (folder.size() < length)
                folder += '\\';
        }
        return folder;
    };
    // 254 characters plus the NUL fill a 255-character buffer exactly. 255 characters do not fit,
    // so the folder is dropped and only \tavikV2 remains.
    const std::string fits = folderOfLength(254);  // with its NUL exactly 255
    ASSERT_EQ(fits.size(), 254u);
    Enter(fits);
    EXPECT_EQ(InstallCommandLine(), "tavikV2\\install.exe " + fits + "\\tavikV2");

    const std::string tooLong = folderOfLength(255);
    ASSERT_EQ(tooLong.size(), 255u);
    Enter(tooLong);
    EXPECT_EQ(InstallCommandLine(), "tavikV2\\install.exe \\tavikV2");

    // Started from the over-long folder, the installer still receives only \tavikV2.
    const fs::path log = Recorder(platform::HostPath(tooLong) / "tavikV2" / "install.exe");
    Form1* form = Open();
    Click(form, form->imgTavikBtn);
    const std::vector<std::string> started = Recorded(log);
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[1], "\\tavikV2");
}

TEST_F(LauncherTest, PressOnOneButtonAndReleaseOnAnotherIsNoClick) {
    Form1* form = Open();
    // Pressing on MySQL and releasing on Exit must neither report a package nor end the program.
    QTest::mousePress(form, Qt::LeftButton, {}, form->imgMySqlBtn->geometry().center());
    QTest::mouseRelease(form, Qt::LeftButton, {}, form->imgExitBtn->geometry().center());
    EXPECT_EQ(harness_.MessageTexts(), std::vector<std::string>{});
    EXPECT_EQ(harness_.programEnds, 0);
    EXPECT_EQ(harness_.LoadedCount(), 1u);
}

}  // namespace
