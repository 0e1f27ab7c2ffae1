// Saves pictures of the uninstaller drawn offscreen into the folder given as argument: as it
// loads, and after a removal with a long path on show. uninstall_screenshots <folder>
#include <QApplication>
#include <QDir>
#include <cstdio>

#include "common/form.h"
#include "uninstall/Form1.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetUpWindowProgram(app);
    SetProgramEndHandler([] {});
    if (argc != 2) {
        std::fprintf(stderr, "usage: uninstall_screenshots <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(folder.path());
    auto* form = SwitchTo<Form1>(nullptr);
    form->grab().save(folder.filePath(QStringLiteral("uninstall-loaded.png")));
    form->Timer1->stop();
    form->ProgressBar1->setValue(742);
    form->Label2->setText(QStringLiteral(
        "C:\\Program Files\\Apache Group\\Apache\\htdocs\\images\\catalogue-banner.gif"));
    form->btnFinish->setEnabled(true);
    form->grab().save(folder.filePath(QStringLiteral("uninstall-finished.png")));
    form->Unload();
    return 0;
}
