// Saves a picture of every wizard page, drawn offscreen, into the folder given as argument, so a
// developer can look at the layout: page_screenshots <folder>.
#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <filesystem>

#include "common/dlgFolderPick.h"
#include "common/form.h"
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
#include "support/machine_prefix.h"
#include "support/screenshot_tool.h"
#include "support/temp_dir.h"

namespace {
// Opens the page with no page to leave, saves it under `name`, then unloads it, so the next call
// starts with no page loaded.
template <class Page>
void Save(const testing_support::ScreenshotTool& tool, const QString& name) {
    auto* page = SwitchTo<Page>(nullptr);
    tool.Save(*page, name);
    page->Unload();
}
}  // namespace

int main(int argc, char** argv) {
    // The tool takes the target folder from the command line; when it cannot, the program stops
    // with status 2 before any page is made.
    testing_support::ScreenshotTool tool(argc, argv, "page_screenshots");
    if (!tool.ok())
        return 2;
    // Set before the first page opens, so pages that show these folders draw sample paths.
    Globals().WebRootDir = "C:\\Program Files\\Apache Group\\Apache\\htdocs";
    Globals().CgiDir = "C:\\Program Files\\Apache Group\\Apache\\cgi-bin";
    Globals().StreamServerDir = "C:\\Program Files\\Real\\Helix Server";
    Save<frmStepMain>(tool, QStringLiteral("frmStepMain"));
    Save<frmStep1>(tool, QStringLiteral("frmStep1"));
    {
        auto* search = SwitchTo<frmSearchApache>(nullptr);
        tool.Save(*search, QStringLiteral("frmSearchApache"));
        Form::EndProgram();  // closing it would open Step 2
    }
    Save<frmStep2>(tool, QStringLiteral("frmStep2"));
    {
        auto* copy = SwitchTo<frmCopyFiles>(nullptr);
        // The stopped timer keeps the copy from starting while the picture is taken; 3 on a bar
        // that the copy tests show running to 6 draws it half full.
        copy->Timer1.stop();
        copy->ProgressBar1->setValue(3);
        tool.Save(*copy, QStringLiteral("frmCopyFiles"));
        copy->Unload();
    }
    {
        // After a copy from a small medium: "Done!", the full bar, and Next with the focus.
        testing_support::ScopedMachine machine;
        // One small file in each of the six source folders the copy reads, so every copy step
        // finds its source.
        for (const char* folder :
             {"tavik_bin", "tavik_conf", "tavik_content", "docs", "rs_bin", "rs_lib"}) {
            const auto source = machine.driveC() / "Media" / folder;
            std::filesystem::create_directories(source);
            testing_support::WriteFile(source / "readme.txt", folder);
        }
        // The folders that hold the destinations exist, as a web server's and a streaming
        // server's do.
        std::filesystem::create_directories(machine.driveC() / "Apache");
        std::filesystem::create_directories(machine.driveC() / "Program Files" / "Helix");
        SetCommandLine("C:\\Media");
        // Kept so the sample paths set above are back for the pages saved after this block.
        const InstallerGlobals kept = Globals();
        Globals().WebRootDir = "C:\\Apache\\htdocs";
        Globals().CgiDir = "C:\\Apache\\cgi-bin";
        Globals().StreamServerDir = "C:\\Program Files\\Helix";
        auto* copy = SwitchTo<frmCopyFiles>(nullptr);
        // Stopped, then its handler is called by hand once the window is active, so the copy runs
        // now and the focus can land on Next.
        copy->Timer1.stop();
        copy->activateWindow();
        if (!QTest::qWaitForWindowActive(copy))
            std::fprintf(stderr, "the copy page did not become active\n");
        copy->Timer1_Timer();
        // These checks only print to stderr; the picture is saved either way.
        if (QApplication::focusWidget() != copy->btnNext)
            std::fprintf(stderr, "the copy page's Next does not have the focus\n");
        tool.Save(*copy, QStringLiteral("frmCopyFiles-done"));
        copy->Unload();
        Globals() = kept;
        SetCommandLine("");
    }
    Save<frmStep3>(tool, QStringLiteral("frmStep3"));
    Save<frmStep4>(tool, QStringLiteral("frmStep4"));
    Save<frmStep5>(tool, QStringLiteral("frmStep5"));
    Save<frmStep6>(tool, QStringLiteral("frmStep6"));
    Save<frmComplete>(tool, QStringLiteral("frmComplete"));
    // The callback ignores the chosen folder; the dialog is only drawn.
    dlgFolderPick picker([](const std::string&) {});
    tool.Save(picker, QStringLiteral("dlgFolderPick"));
    return 0;
}
