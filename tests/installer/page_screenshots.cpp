// Saves a picture of every wizard page, drawn offscreen, into the folder given as argument, so a
// developer can look at the layout: page_screenshots <folder>.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QProgressBar>
#include <cstdio>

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

namespace {
void Save(QWidget& window, const QString& folder, const QString& name) {
    window.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

template <class Page>
void Save(const QString& folder, const QString& name) {
    auto* page = SwitchTo<Page>(nullptr);
    Save(*page, folder, name);
    page->Unload();
}
}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetUpWindowProgram(app);
    SetProgramEndHandler([] {});
    if (argc != 2) {
        std::fprintf(stderr, "usage: page_screenshots <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    Globals().WebRootDir = "C:\\Program Files\\Apache Group\\Apache\\htdocs";
    Globals().CgiDir = "C:\\Program Files\\Apache Group\\Apache\\cgi-bin";
    Globals().StreamServerDir = "C:\\Program Files\\Real\\Helix Server";
    Save<frmStepMain>(folder, QStringLiteral("frmStepMain"));
    Save<frmStep1>(folder, QStringLiteral("frmStep1"));
    {
        auto* search = SwitchTo<frmSearchApache>(nullptr);
        Save(*search, folder, QStringLiteral("frmSearchApache"));
        Form::EndProgram();  // closing it would open Step 2
    }
    Save<frmStep2>(folder, QStringLiteral("frmStep2"));
    {
        auto* copy = SwitchTo<frmCopyFiles>(nullptr);
        copy->Timer1.stop();
        copy->ProgressBar1->setValue(3);
        Save(*copy, folder, QStringLiteral("frmCopyFiles"));
        copy->Unload();
    }
    Save<frmStep3>(folder, QStringLiteral("frmStep3"));
    Save<frmStep4>(folder, QStringLiteral("frmStep4"));
    Save<frmStep5>(folder, QStringLiteral("frmStep5"));
    Save<frmStep6>(folder, QStringLiteral("frmStep6"));
    Save<frmComplete>(folder, QStringLiteral("frmComplete"));
    dlgFolderPick picker([](const std::string&) {});
    Save(picker, folder, QStringLiteral("dlgFolderPick"));
    return 0;
}
