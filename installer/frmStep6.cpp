#include "installer/frmStep6.h"

#include <QLabel>
#include <QLineEdit>

#include "common/m_globals.h"
#include "common/message_box.h"
#include "common/qmconfig.h"
#include "installer/blanks.h"
#include "installer/frmComplete.h"
#include "installer/frmStep5.h"
#include "installer/globals.h"
#include "installer/shortcuts.h"
#include "platform/files.h"
#include "platform/network.h"
#include "platform/registry.h"

frmStep6::frmStep6() : WizardPage(QStringLiteral("Orvane v2.0 - Step 6")) {
    Label1 =
        MakeLabel("Label1", QStringLiteral("Server address configuration:"), 2040, 240, 4335, 255);
    Label2 = MakeLabel("Label2", QStringLiteral("Web server address:"), 2040, 735, 1710, 255);
    editWeb = Make<QLineEdit>("editWeb", 3780, 720, 1455, 285);
    Label3 = MakeLabel("Label3", QStringLiteral("Port:"), 5310, 735, 420, 255);
    editWebPort = Make<QLineEdit>("editWebPort", 5760, 720, 615, 285);
    Label4 = MakeLabel("Label4", QStringLiteral("Helix Server address:"), 2040, 1215, 1710, 255);
    editRealServer = Make<QLineEdit>("editRealServer", 3780, 1200, 2595, 285);
    Label5 = MakeLabel("Label5", QStringLiteral("SMTP server address:"), 2040, 1695, 1710, 255);
    editSMTP = Make<QLineEdit>("editSMTP", 3780, 1680, 2595, 285);

    MakeStepButtons(this, QStringLiteral("&Next  >"));
}

void frmStep6::Load() {
    editWeb->setText(QString::fromStdString(platform::LocalIP()));
    editWebPort->setText(QStringLiteral("80"));
    editRealServer->setText(editWeb->text());
    editSMTP->setText(editWeb->text());
}

void frmStep6::btnNext_Click() {
    if (platform::Error error = Finish()) {
        // Line feed before carriage return, as the box has always shown it.
        ShowMessage(error.source + "\n\r" + error.description);
        return;
    }
    SwitchTo<frmComplete>(this);
}

platform::Error frmStep6::Finish() {
    const InstallerGlobals& g = Globals();
    const std::string webAddress = TrimBlanks(editWeb->text().toStdString()) + ":" +
                                   TrimBlanks(editWebPort->text().toStdString());
    const std::string typedRealServer = editRealServer->text().toStdString();

    // The settings writes are not checked: a key that cannot be written does not stop the rest.
    const std::string settings = g.CgiDir + "\\system.conf";
    WriteIniValue("System", "serveraddress", webAddress, settings);
    WriteIniValue("System", "realserver", TrimBlanks(typedRealServer), settings);
    WriteIniValue("System", "smtpserver", TrimBlanks(editSMTP->text().toStdString()), settings);
    WriteIniValue("System", "virtualdir", "http://" + typedRealServer + ":8080/ramgen", settings);
    WriteIniValue("System", "virtualmms", "http://" + typedRealServer + ":8080/asxgen", settings);

    for (const std::string& copy :
         {GetSystemDir() + "\\qmconfig.cfg", g.StreamServerDir + "\\Bin\\qmconfig.cfg"}) {
        if (platform::Error error = WriteQmConfig(copy, g.DbUser, g.DbPassword))
            return error;
    }

    const std::string programDir = GetWindowsDir().substr(0, 3) + "Program Files" + "\\Orvane";
    if (!platform::FolderExists(programDir)) {
        if (platform::Error error = platform::CreateFolder(programDir))
            return error;
    }
    // The installation files lie where the command line says, else in the current folder.
    const std::string source = CommandLine().empty() ? "." : CommandLine();
    const struct {
        const char* name;
        std::string destination;
    } copies[] = {{"config.exe", g.CgiDir},
                  {"Uninstall.exe", programDir},
                  {"uninstall.lst", programDir},
                  {"mscomctl.ocx", programDir}};
    for (const auto& copy : copies) {
        if (platform::Error error =
                platform::CopyFile(source + "\\" + copy.name, copy.destination + "\\")) {
            return error;
        }
    }

    const std::string groupDir =
        ReadRegString(platform::HKEY_CURRENT_USER,
                      "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                      "Programs", "") +
        "\\Orvane";
    if (!platform::FolderExists(groupDir)) {
        if (platform::Error error = platform::CreateFolder(groupDir))
            return error;
    }
    if (platform::Error error =
            WriteUrlShortcut(groupDir + "\\Orvane v2.0.url", "http://" + webAddress)) {
        return error;
    }
    if (platform::Error error =
            CreateShortcut(groupDir + "\\Configuration Editor", "Configuration Editor",
                           g.CgiDir + "\\config.exe", g.CgiDir)) {
        return error;
    }
    return CreateShortcut(groupDir + "\\Uninstall", "Uninstall", programDir + "\\uninstall.exe",
                          programDir);
}

void frmStep6::btnBack_Click() {
    SwitchTo<frmStep5>(this);
}

void frmStep6::btnCancel_Click() {
    Unload();
}
