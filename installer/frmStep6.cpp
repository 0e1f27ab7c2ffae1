#include "installer/frmStep6.h"

#include <QLabel>
#include <QLineEdit>

#include "common/blanks.h"
#include "common/edit_box.h"
#include "common/m_globals.h"
#include "common/message_box.h"
#include "common/qmconfig.h"
#include "installer/frmComplete.h"
#include "installer/frmStep5.h"
#include "installer/globals.h"
#include "installer/shortcuts.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/network.h"
#include "platform/registry.h"

namespace {

// Each program file is written into a folder this page was given, and a link there that leads out
// of that folder is not written through, as the copy page writes through none out of its
// destinations: the cgi folder as Step 2 left it (the copy page's destination), and "Program
// Files" and the Start menu's programs folder, which hold the program and group folders that this
// page makes itself (a folder of that name that is a link out of them is refused too). Any of
// those folders may itself be a link, where the server or the machine put it. The rule is kept by
// the write itself, on the folder and file it opens, so a link swapped in meanwhile makes the
// write fail.

// Copies `name` from `source` into `folder` as a writable file. Files from read-only media keep
// that attribute when copied; like the copy page, this clears it (also from a copy an earlier
// installation left read-only), so the next installation can overwrite them.
platform::Error CopyWritable(const std::string& source, const std::string& name,
                             const std::string& folder, const std::string& given) {
    const std::string copy = folder + "\\" + name;
    if (platform::FileExists(copy)) {
        if (platform::Error error =
                platform::SetFileAttributes(copy, platform::FILE_ATTRIBUTE_NORMAL, {given})) {
            return error;
        }
    }
    if (platform::Error error =
            platform::CopyFile(source + "\\" + name, folder + "\\", true, {given})) {
        return error;
    }
    return platform::SetFileAttributes(copy, platform::FILE_ATTRIBUTE_NORMAL, {given});
}

}  // namespace

frmStep6::frmStep6() : WizardPage(QStringLiteral("Orvane v2.0 - Step 6")) {
    Label1 =
        MakeLabel("Label1", QStringLiteral("Server address configuration:"), 2040, 240, 4335, 255);
    Label2 = MakeLabel("Label2", QStringLiteral("Web server address:"), 2040, 735, 1710, 255);
    editWeb = Make<EditBox>("editWeb", 3780, 720, 1455, 285);
    Label3 = MakeLabel("Label3", QStringLiteral("Port:"), 5310, 735, 420, 255);
    editWebPort = Make<EditBox>("editWebPort", 5760, 720, 615, 285);
    Label4 = MakeLabel("Label4", QStringLiteral("Helix Server address:"), 2040, 1215, 1710, 255);
    editRealServer = Make<EditBox>("editRealServer", 3780, 1200, 2595, 285);
    Label5 = MakeLabel("Label5", QStringLiteral("SMTP server address:"), 2040, 1695, 1710, 255);
    editSMTP = Make<EditBox>("editSMTP", 3780, 1680, 2595, 285);

    MakeStepButtons(this, QStringLiteral("&Next  >"));
}

void frmStep6::Load() {
    const std::string address = platform::LocalIP();
    ShowText(*editWeb, address);
    ShowText(*editWebPort, "80");
    ShowText(*editRealServer, address);
    ShowText(*editSMTP, address);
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
    const std::string webAddress =
        TrimBlanks(BoxText(*editWeb)) + ":" + TrimBlanks(BoxText(*editWebPort));
    const std::string typedRealServer = BoxText(*editRealServer);

    // The settings writes are not checked: a key that cannot be written does not stop the rest.
    const std::string settings = g.CgiDir + "\\system.conf";
    WriteIniValue("System", "serveraddress", webAddress, settings);
    WriteIniValue("System", "realserver", TrimBlanks(typedRealServer), settings);
    WriteIniValue("System", "smtpserver", TrimBlanks(BoxText(*editSMTP)), settings);
    WriteIniValue("System", "virtualdir", "http://" + typedRealServer + ":8080/ramgen", settings);
    WriteIniValue("System", "virtualmms", "http://" + typedRealServer + ":8080/asxgen", settings);

    // The two copies are settings files: written through a link that stays inside the machine
    // (an administrator may link the system copy to the server's, which the editor's System page
    // then reaches), never through one out of it.
    const std::string machine = platform::CurrentMachine().prefix.string();
    for (const std::string& folder : {GetSystemDir(), g.StreamServerDir + "\\Bin"}) {
        const std::string copy = folder + "\\qmconfig.cfg";
        if (platform::Error error = WriteQmConfig(copy, g.DbUser, g.DbPassword, {folder, machine}))
            return error;
    }

    const std::string programFiles = GetWindowsDir().substr(0, 3) + "Program Files";
    const std::string programDir = programFiles + "\\Orvane";
    if (!platform::FolderExists(programDir)) {
        if (platform::Error error = platform::CreateFolder(programDir))
            return error;
    }
    // The installation files lie where the command line says, else in the current folder.
    const std::string source = CommandLine().empty() ? "." : CommandLine();
    const struct {
        const char* name;
        std::string destination;
        std::string given;
    } copies[] = {{"config.exe", g.CgiDir, g.CgiDir},
                  {"Uninstall.exe", programDir, programFiles},
                  {"uninstall.lst", programDir, programFiles},
                  {"mscomctl.ocx", programDir, programFiles}};
    for (const auto& copy : copies) {
        if (platform::Error error = CopyWritable(source, copy.name, copy.destination, copy.given)) {
            return error;
        }
    }

    const std::string programs = ReadRegString(
        platform::HKEY_CURRENT_USER,
        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Programs", "");
    const std::string groupDir = programs + "\\Orvane";
    if (!platform::FolderExists(groupDir)) {
        if (platform::Error error = platform::CreateFolder(groupDir))
            return error;
    }
    if (platform::Error error =
            WriteUrlShortcut(groupDir + "\\Orvane v2.0.url", "http://" + webAddress, {programs})) {
        return error;
    }
    if (platform::Error error =
            CreateShortcut(groupDir + "\\Configuration Editor", "Configuration Editor",
                           g.CgiDir + "\\config.exe", g.CgiDir, {programs})) {
        return error;
    }
    return CreateShortcut(groupDir + "\\Uninstall", "Uninstall", programDir + "\\uninstall.exe",
                          programDir, {programs});
}

void frmStep6::btnBack_Click() {
    SwitchTo<frmStep5>(this);
}

void frmStep6::btnCancel_Click() {
    Unload();
}
