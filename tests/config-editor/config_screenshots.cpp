// Saves a picture of every page and dialog of the configuration editor, drawn offscreen on a
// fresh machine with a small system.conf, into the folder given as argument, so a developer can
// look at the layout: config_screenshots <folder>.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPixmap>
#include <cstdio>
#include <filesystem>

#include "common/form.h"
#include "common/message_box.h"
#include "config-editor/config_globals.h"
#include "config-editor/frmStep1.h"
#include "config-editor/frmStep2.h"
#include "config-editor/frmStep3.h"
#include "config-editor/frmStep4.h"
#include "editor_fixture.h"
#include "platform/paths.h"
#include "support/machine_prefix.h"

namespace {

void Save(QWidget* window, const QString& folder, const QString& name) {
    window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetUpWindowProgram(app);
    SetProgramEndHandler([] {});
    SetMessageBoxHandler(
        [](const MessageBoxRequest& m) { std::fprintf(stderr, "message: %s\n", m.text.c_str()); });
    if (argc != 2) {
        std::fprintf(stderr, "usage: config_screenshots <folder>\n");
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(folder);

    testing_support::ScopedMachine machine;
    const auto cgi = machine.driveC() / "Apache" / "cgi-bin";
    std::filesystem::create_directories(cgi);
    testing_support::WriteFile(cgi / "system.conf", config_test::kSystemConf);
    testing_support::WriteFile(cgi / "config.ini",
                               "[Config]\r\nsystem.conf=C:\\Apache\\cgi-bin\\system.conf\r\n");
    platform::SetCurrentDirectory("C:\\Apache\\cgi-bin");

    auto* step1 = SwitchTo<frmStep1>(nullptr);
    if (step1 == nullptr)
        return 1;
    Save(step1, folder, QStringLiteral("frmStep1"));
    auto* step2 = SwitchTo<frmStep2>(step1);
    Save(step2, folder, QStringLiteral("frmStep2"));
    step2->btnAdd->click();
    Save(step2->AddDialog, folder, QStringLiteral("dlgAddMime"));
    auto* step3 = SwitchTo<frmStep3>(step2);
    Save(step3, folder, QStringLiteral("frmStep3"));
    step3->btnAdd->click();
    Save(step3->AddDialog, folder, QStringLiteral("dlgAddIcon"));
    auto* step4 = SwitchTo<frmStep4>(step3);
    Save(step4, folder, QStringLiteral("frmStep4"));
    Form::EndProgram();
    std::filesystem::current_path("/");
    return 0;
}
