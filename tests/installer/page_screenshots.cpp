// Saves a picture of every wizard page, drawn offscreen, into the folder given as argument, so a
// developer can look at the layout: page_screenshots <folder>.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <cstdio>

#include "common/form.h"
#include "installer/frmComplete.h"

namespace {
template <class Page>
void Save(const QString& folder, const QString& name) {
    auto* page = SwitchTo<Page>(nullptr);
    page->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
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
    Save<frmComplete>(folder, QStringLiteral("frmComplete"));
    return 0;
}
