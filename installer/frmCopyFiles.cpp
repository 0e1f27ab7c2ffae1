#include "installer/frmCopyFiles.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <vector>

#include "common/m_globals.h"
#include "common/message_box.h"
#include "installer/frmStep2.h"
#include "installer/frmStep3.h"
#include "installer/globals.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/settings.h"

namespace {

struct CopyStep {
    const char* source;
    std::string InstallerGlobals::*destination;
    const char* below;  // added to the destination
};

// The installation folders in the order they are copied; the bar shows how many are done.
const CopyStep kCopySteps[] = {
    {"tavik_bin", &InstallerGlobals::CgiDir, ""},
    {"tavik_conf", &InstallerGlobals::CgiDir, ""},
    {"tavik_content", &InstallerGlobals::WebRootDir, ""},
    {"docs", &InstallerGlobals::WebRootDir, "\\doc"},
    {"rs_bin", &InstallerGlobals::StreamServerDir, "\\bin"},
    {"rs_lib", &InstallerGlobals::StreamServerDir, "\\plugins"},
};

platform::Error AttributeWalks(const InstallerGlobals& g) {
    for (const std::string& folder :
         {g.CgiDir, g.WebRootDir, g.StreamServerDir + "\\bin", g.StreamServerDir + "\\plugins"}) {
        if (platform::Error error = SetFileAttr(folder))
            return error;
    }
    return {};
}

}  // namespace

namespace {

// The walk of SetFileAttr from the folder `walk` is in. The listing is taken whole before the walk
// goes down, so the place in it is an ordinary index: no limit on how many entries a folder holds,
// and nothing to re-read after a sub-folder.
platform::Error ClearAttributes(platform::FolderWalk& walk) {
    const auto entries = walk.List();
    if (!entries)
        return {};
    // Hidden and system entries are not part of the listing the walk sees.
    constexpr unsigned long kUnseen =
        platform::FILE_ATTRIBUTE_HIDDEN | platform::FILE_ATTRIBUTE_SYSTEM;
    for (const platform::FindData& entry : *entries) {
        if (entry.name == "." || entry.name == ".." || (entry.attributes & kUnseen) != 0)
            continue;
        if ((entry.attributes & platform::FILE_ATTRIBUTE_DIRECTORY) != 0) {
            // A link out of the folder, or back into one the walk is in, is not entered.
            if (!walk.Enter(entry))
                continue;
            platform::Error error = ClearAttributes(walk);
            walk.Leave();
            if (error)
                return error;
        } else if (platform::Error error =
                       walk.SetAttributes(entry, platform::FILE_ATTRIBUTE_NORMAL)) {
            return error;
        }
    }
    return {};
}

}  // namespace

platform::Error SetFileAttr(const std::string& fPath) {
    std::string folder = fPath;
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    platform::FolderWalk walk(folder);
    return ClearAttributes(walk);
}

frmCopyFiles::frmCopyFiles()
    : WizardPage(QStringLiteral("Orvane v2.0 - Copying files"), PageLayout{.heightTwips = 4215}) {
    Label1 = MakeLabel("Label1", QStringLiteral("Copying files..."), 2040, 240, 1455, 255);
    ProgressBar1 = Make<QProgressBar>("ProgressBar1", 2040, 600, 4335, 375);
    ProgressBar1->setTextVisible(false);
    Timer1.setObjectName(QStringLiteral("Timer1"));
    connect(&Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });

    MakeStepButtons(this, QStringLiteral("Next  >>"));
    btnBack->setEnabled(false);
}

void frmCopyFiles::Load() {
    ProgressBar1->setRange(0, 6);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    if (Globals().FilesCopied) {
        // Copied already in this run: show it done, copy nothing.
        ProgressBar1->setValue(6);
        Label1->setText(QStringLiteral("Done!"));
        Timer1.stop();
        return;
    }
    btnBack->setEnabled(false);
    btnNext->setEnabled(false);
    btnCancel->setEnabled(false);
    Timer1.start(1000);
}

void frmCopyFiles::Timer1_Timer() {
    Timer1.stop();
    if (platform::Error error = Copy()) {
        ShowMessage(error.description);
        ShowMessage("Error copying files. Files may be write-protected or disk is full.");
        // Step 3 cannot be reached from a failed copy.
        btnBack->setEnabled(true);
        btnCancel->setEnabled(true);
        return;
    }
    Label1->setText(QStringLiteral("Done!"));
    Globals().FilesCopied = true;
    btnBack->setEnabled(true);
    btnNext->setEnabled(true);
    btnCancel->setEnabled(true);
}

platform::Error frmCopyFiles::Copy() {
    InstallerGlobals& g = Globals();
    // An empty folder would make the attribute walks and the copy work on the root of the
    // current drive; nothing is touched then.
    for (const std::string* folder : {&g.CgiDir, &g.WebRootDir, &g.StreamServerDir}) {
        if (folder->empty())
            return platform::MakeError(platform::kPathNotFound, "install");
    }
    if (platform::Error error = AttributeWalks(g))
        return error;
    for (const char* stop : {"net stop rmserver", "net stop Helix Server"}) {
        if (platform::Error error =
                platform::StartCommand(stop, platform::WindowStyle::Minimized)) {
            return error;
        }
    }
    g.SourceDir = CommandLine();
    int done = 0;
    for (const CopyStep& step : kCopySteps) {
        const std::string source =
            g.SourceDir.empty() ? step.source : g.SourceDir + "\\" + step.source;
        if (platform::Error error =
                platform::CopyFolder(source, g.*step.destination + step.below)) {
            return error;
        }
        ProgressBar1->setValue(++done);
    }
    if (platform::Error error = platform::SaveSetting("TAVIK", "Uninstall", "webcgi", g.CgiDir)) {
        return error;
    }
    if (platform::Error error =
            platform::SaveSetting("TAVIK", "Uninstall", "webroot", g.WebRootDir)) {
        return error;
    }
    if (platform::Error error = AttributeWalks(g))
        return error;
    if (platform::Error error =
            platform::StartCommand("net start rmserver", platform::WindowStyle::Minimized)) {
        return error;
    }
    WriteIniValue("System", "basedir", g.StreamServerDir + "\\Content", g.CgiDir + "\\system.conf");
    return {};
}

void frmCopyFiles::btnNext_Click() {
    SwitchTo<frmStep3>(this);
}

void frmCopyFiles::btnBack_Click() {
    SwitchTo<frmStep2>(this);
}

void frmCopyFiles::btnCancel_Click() {
    Unload();
}
