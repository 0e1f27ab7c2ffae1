/*
 * Step 2 fills three edit boxes with the web root, cgi and streaming server folders from the
 * globals, and lets each one be typed or picked. It writes all three back to the globals only when
 * Next switches to the copy page. The three browse buttons share Browse, which records in `path`
 * which box the modal picker's callback fills. Back and Cancel leave the globals untouched.
 */
#include "installer/frmStep2.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/dlgFolderPick.h"
#include "common/edit_box.h"
#include "common/modal_dialog.h"
#include "installer/frmCopyFiles.h"
#include "installer/frmStep1.h"
#include "installer/globals.h"

frmStep2::frmStep2() : WizardPage(QStringLiteral("Orvane v2.0 - Step 2")) {
    Label1 = MakeLabel("Label1", QStringLiteral("Web server root directory location"), 2040, 240,
                       2535, 255);
    editRoot = Make<EditBox>("editRoot", 2040, 480, 3975, 345);
    btnBrowseRoot = MakeButton("btnBrowseRoot", QStringLiteral("..."), 6120, 480, 255, 255);
    Label2 = MakeLabel("Label2", QStringLiteral("Web server cgi directory location"), 2040, 1080,
                       2895, 255);
    editCgi = Make<EditBox>("editCgi", 2040, 1320, 3975, 345);
    btnBrowseCgi = MakeButton("btnBrowseCgi", QStringLiteral("..."), 6120, 1320, 255, 255);
    Label3 = MakeLabel("Label3", QStringLiteral("HelixServer directory location"), 2040, 1920, 2895,
                       255);
    editRealServer = Make<EditBox>("editRealServer", 2040, 2160, 3975, 345);
    btnBrowseRealServer =
        MakeButton("btnBrowseRealServer", QStringLiteral("..."), 6120, 2160, 255, 255);

    MakeStepButtons(this, QStringLiteral("&Next  >"));

    connect(btnBrowseRoot, &QPushButton::clicked, this, [this] { btnBrowseRoot_Click(); });
    connect(btnBrowseCgi, &QPushButton::clicked, this, [this] { btnBrowseCgi_Click(); });
    connect(btnBrowseRealServer, &QPushButton::clicked, this,
            [this] { btnBrowseRealServer_Click(); });
}

// Each Load replaces the boxes' text with the globals, so text typed but never confirmed with Next
// does not survive a reload.
void frmStep2::Load() {
    ShowFolders();
}

void frmStep2::ShowFolders() {
    ShowText(*editRoot, Globals().WebRootDir);
    ShowText(*editCgi, Globals().CgiDir);
    ShowText(*editRealServer, Globals().StreamServerDir);
}

void frmStep2::btnNext_Click() {
    // The boxes are taken exactly as they stand; the copy page meets whatever they name.
    SwitchTo<frmCopyFiles>(this, [this](frmCopyFiles&) {
        // An empty box stores an empty folder, which frmCopyFiles::Copy refuses with a
        // path-not-found error before touching any file.
        Globals().WebRootDir = BoxText(*editRoot);
        Globals().CgiDir = BoxText(*editCgi);
        Globals().StreamServerDir = BoxText(*editRealServer);
    });
}

void frmStep2::btnBack_Click() {
    SwitchTo<frmStep1>(this);
}

void frmStep2::btnCancel_Click() {
    Unload();
}

void frmStep2::btnBrowseRoot_Click() {
    Browse(0);
}
void frmStep2::btnBrowseCgi_Click() {
    Browse(1);
}
void frmStep2::btnBrowseRealServer_Click() {
    Browse(2);
}

void frmStep2::Browse(int box) {
    // The picker's callback reads this member rather than `box`, so it must be set before the
    // dialog opens. Any value other than 0, 1 or 2 leaves every box unchanged.
    path = box;
    // The installer's OK: the folder goes into the box that `path` names; the globals wait for
    // Next.
    dlgFolderPick picker(
        [this](const std::string& folder) {
            switch (path) {
                case 0:
                    ShowText(*editRoot, folder);
                    break;
                case 1:
                    ShowText(*editCgi, folder);
                    break;
                case 2:
                    ShowText(*editRealServer, folder);
                    break;
                default:
                    break;
            }
        },
        this);
    ShowModal(picker);
}
