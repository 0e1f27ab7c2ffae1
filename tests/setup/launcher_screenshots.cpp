// Saves pictures of the launcher drawn offscreen into the folder given as argument: bare, and
// with each package's description shown. launcher_screenshots <folder>
#include <QApplication>
#include <QDir>
#include <cstdio>

#include "common/form.h"
#include "setup/Form1.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetUpWindowProgram(app);
    SetProgramEndHandler([] {});
    if (argc != 2) {
        std::fprintf(stderr, "usage: launcher_screenshots <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(folder.path());
    auto* form = SwitchTo<Form1>(nullptr);
    form->grab().save(folder.filePath(QStringLiteral("Form1.png")));
    for (ImageControl* shown :
         {form->imgRealServerDesc, form->imgApacheDesc, form->imgMySqlDesc, form->imgTavikDesc}) {
        shown->show();
        form->grab().save(folder.filePath(QStringLiteral("Form1-") + shown->objectName() +
                                          QStringLiteral(".png")));
        shown->hide();
    }
    form->Unload();
    return 0;
}
