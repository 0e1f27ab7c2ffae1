/*
 * Step 5's page keeps the streaming server's administrator login, password and port in three keys
 * of system.conf. Load fills the boxes from those keys, empty when a key is missing, so a repeated
 * installation shows what the last one stored. Next requires a non-blank login, writes the trimmed
 * login and the password and port as typed, and moves to Step 6.
 */
#include "installer/frmStep5.h"

#include <QLabel>
#include <QLineEdit>

#include "common/blanks.h"
#include "common/edit_box.h"
#include "common/m_globals.h"
#include "common/message_box.h"
#include "installer/frmStep4.h"
#include "installer/frmStep6.h"
#include "installer/globals.h"

namespace {
// Built on each call, so it follows the cgi folder the globals hold at that moment.
std::string SettingsFile() {
    return Globals().CgiDir + "\\system.conf";
}
}  // namespace

frmStep5::frmStep5() : WizardPage(QStringLiteral("Orvane v2.0 - Step 5")) {
    Label1 = MakeLabel("Label1", QStringLiteral("Enter Helix Server administrator account:"), 2040,
                       240, 4335, 255);
    Label2 = MakeLabel("Label2", QStringLiteral("Login:"), 2040, 735, 1455, 255);
    editLogin = Make<EditBox>("editLogin", 3600, 720, 2775, 285);
    Label3 = MakeLabel("Label3", QStringLiteral("Password:"), 2040, 1215, 1455, 255);
    editPassword = Make<EditBox>("editPassword", 3600, 1200, 2775, 285);
    editPassword->setEchoMode(QLineEdit::Password);
    Label4 = MakeLabel("Label4", QStringLiteral("Port:"), 2040, 1695, 1455, 255);
    editPort = Make<EditBox>("editPort", 3600, 1680, 2775, 285);

    MakeStepButtons(this, QStringLiteral("&Next  >"));
}

void frmStep5::Load() {
    const std::string settings = SettingsFile();
    ShowText(*editLogin, ReadIniValue("System", "realadminlogin", "", settings));
    ShowText(*editPassword, ReadIniValue("System", "realadminpassword", "", settings));
    ShowText(*editPort, ReadIniValue("System", "realadminport", "", settings));
}

void frmStep5::btnNext_Click() {
    const std::string login = TrimBlanks(BoxText(*editLogin));
    if (login.empty()) {
        ShowMessage("Please enter login name.");
        return;
    }
    const std::string settings = SettingsFile();
    WriteIniValue("System", "realadminlogin", login, settings);
    WriteIniValue("System", "realadminpassword", BoxText(*editPassword), settings);
    // The port is not checked: an empty or non-numeric entry is stored as it is.
    WriteIniValue("System", "realadminport", BoxText(*editPort), settings);
    SwitchTo<frmStep6>(this);
}

void frmStep5::btnBack_Click() {
    SwitchTo<frmStep4>(this);
}

void frmStep5::btnCancel_Click() {
    Unload();
}
