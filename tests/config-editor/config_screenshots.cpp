// Saves a picture of every page and dialog of the configuration editor, drawn offscreen on a
// fresh machine with a small system.conf, into the folder given as argument, so a developer can
// look at the layout: config_screenshots <folder>.
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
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
#include "support/screenshot_tool.h"

int main(int argc, char** argv) {
    testing_support::ScreenshotTool tool(argc, argv, "config_screenshots");
    if (!tool.ok())
        return 2;
    SetMessageBoxHandler(
        [](const MessageBoxRequest& m) { std::fprintf(stderr, "message: %s\n", m.text.c_str()); });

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
    tool.Save(*step1, QStringLiteral("frmStep1"));
    auto* step2 = SwitchTo<frmStep2>(step1);
    tool.Save(*step2, QStringLiteral("frmStep2"));
    step2->btnAdd->click();
    tool.Save(*step2->AddDialog, QStringLiteral("dlgAddMime"));
    auto* step3 = SwitchTo<frmStep3>(step2);
    tool.Save(*step3, QStringLiteral("frmStep3"));
    step3->btnAdd->click();
    // It outlives its page.
    QPointer<dlgAddType> dialog = step3->AddDialog;
    tool.Save(*dialog, QStringLiteral("dlgAddIcon"));
    auto* step4 = SwitchTo<frmStep4>(step3);
    tool.Save(*step4, QStringLiteral("frmStep4"));

    // An add dialog left open over the association page, which Done then closes: the dialog
    // stays, with what was typed, and the editor runs on.
    if (dialog == nullptr)
        return 1;
    dialog->Text1->setText(QStringLiteral("ogg"));
    dialog->Text2->setText(QStringLiteral("ogg.gif"));
    dialog->raise();
    tool.SaveScreen({step4, dialog}, QStringLiteral("dlgAddIcon-over-frmStep4"));
    step4->btnDone->click();
    QCoreApplication::processEvents();
    if (dialog.isNull() || !dialog->isVisible() || !Form::LoadedForms().empty())
        return 1;
    tool.SaveScreen({dialog}, QStringLiteral("dlgAddIcon-after-Done"));
    Form::EndProgram();

    // An add dialog open over the MIME-type page, whose Back finds a settings file without
    // serveraddress: the editor says so and ends, the dialog with it.
    auto* mime = SwitchTo<frmStep2>(nullptr);
    mime->btnAdd->click();
    QPointer<dlgAddType> mimeDialog = mime->AddDialog;
    mimeDialog->Text1->setText(QStringLiteral("ogg"));
    mimeDialog->Text2->setText(QStringLiteral("audio/ogg"));
    mimeDialog->raise();
    tool.SaveScreen({mime, mimeDialog}, QStringLiteral("dlgAddMime-over-frmStep2-before-Back"));
    testing_support::WriteFile(cgi / "system.conf", "[System]\r\n[MIME-types]\r\n");
    mime->btnBack->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!mimeDialog.isNull() || !Form::LoadedForms().empty())
        return 1;
    std::filesystem::current_path("/");
    return 0;
}
