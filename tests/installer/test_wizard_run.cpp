// A user's way through the first half of the wizard on a machine with Apache and the streaming
// server installed, from the assembled installation media, with the pages' real timers.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "common/m_globals.h"
#include "installer/animation_control.h"
#include "installer/frmCopyFiles.h"
#include "installer/frmSearchApache.h"
#include "installer/frmStep1.h"
#include "installer/frmStep2.h"
#include "installer/frmStepMain.h"
#include "installer_fixture.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "tools/machine/machine_tool.h"

namespace fs = std::filesystem;

namespace {

// The installer fixture unchanged; the test stages both servers itself.
class WizardRun : public testing_support::InstallerTest {};

TEST_F(WizardRun, FromTheAgreementToTheCopiedFiles) {
    // With no arguments Apache is staged under C:\Program Files\Apache Group\Apache, the folder
    // Step 2 must show.
    ASSERT_FALSE(machine_tool::StageApache());
    ASSERT_FALSE(machine_tool::StageStreamingServer());
    const fs::path media = fs::path(ORVANE_TEST_BINARY_DIR) / "installation-media";
    // As the launcher starts it: in the media's root, with the installation folder's path.
    fs::current_path(media);
    // The command line carries the tavikV2 installation folder inside the media, in Windows form.
    SetCommandLine(platform::WindowsPath(media / "tavikV2"));

    frmStepMain* agreement = SwitchTo<frmStepMain>(nullptr);
    // Option1 is chosen before Next, and Step 1's Next then opens the search window.
    agreement->Option1->click();
    agreement->btn_Next->click();
    harness.Find<frmStep1>()->btnNext->click();
    frmSearchApache* search = harness.Find<frmSearchApache>();
    ASSERT_NE(search, nullptr);
    // The animation has frames only because the current folder is the media's root, where
    // findfile.avi lies.
    EXPECT_GT(search->Animation1->FrameCount(), 1) << "findfile.avi from the media's root";

    // 1300 ms covers the search timer's one-second tick and the search itself.
    harness.Wait(1300);
    frmStep2* step2 = harness.Find<frmStep2>();
    ASSERT_NE(step2, nullptr);
    EXPECT_EQ(step2->editRoot->text(), "C:\\Program Files\\Apache Group\\Apache\\htdocs");
    EXPECT_EQ(step2->editCgi->text(), "C:\\Program Files\\Apache Group\\Apache\\cgi-bin");
    EXPECT_EQ(step2->editRealServer->text(), "c:\\Program Files\\Real\\Helix Server");

    step2->btnNext->click();
    // The second wait lets the copying page run on its own timer before its label and button are
    // read.
    harness.Wait(1300);
    frmCopyFiles* copy = harness.Find<frmCopyFiles>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(harness.MessageTexts(), std::vector<std::string>{});
    EXPECT_EQ(copy->Label1->text(), "Done!");
    EXPECT_TRUE(copy->btnNext->isEnabled());

    const fs::path apache = machine.driveC() / "Program Files/Apache Group/Apache";
    EXPECT_TRUE(fs::exists(apache / "htdocs/index.html"));
    EXPECT_TRUE(fs::exists(apache / "htdocs/doc/index.html"));
    EXPECT_TRUE(fs::exists(apache / "cgi-bin/system.conf"));
    // The copied system.conf gets the streaming server's folder with "\Content" appended as its
    // basedir.
    EXPECT_EQ(ReadIniValue("System", "basedir", "",
                           "C:\\Program Files\\Apache Group\\Apache\\cgi-bin\\system.conf"),
              "c:\\Program Files\\Real\\Helix Server\\Content");
    // The cgi-bin folder is also recorded as webcgi in the TAVIK Uninstall settings.
    EXPECT_EQ(platform::GetSetting("TAVIK", "Uninstall", "webcgi"),
              "C:\\Program Files\\Apache Group\\Apache\\cgi-bin");
}

}  // namespace
