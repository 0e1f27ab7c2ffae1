/*
 * Step 4's page puts five caption-and-box rows under its heading, each box capped at its column's
 * width. Next checks the login and the password pair, then enters the administrator through
 * InsertAdministrator with the MySQL account Step 3 left in the globals. Only after that succeeds
 * does it write the connection keys and the e-mail address into system.conf in the cgi folder and
 * move to Step 5. Back returns to Step 3 with its boxes refilled from the globals.
 */
#include "installer/frmStep4.h"

#include <QLabel>
#include <QLineEdit>

#include "common/blanks.h"
#include "common/edit_box.h"
#include "common/m_globals.h"
#include "common/message_box.h"
#include "installer/frmStep3.h"
#include "installer/frmStep5.h"
#include "installer/globals.h"
#include "installer/mysql/cMysql.h"
#include "installer/realmedia_db.h"

namespace {
// The widths of the columns the boxes go into (login and useremail are varchar(20), password and
// username TEXT): a box takes no more than its column holds, so the server never refuses a text
// as too long.
constexpr int kVarchar20 = 20;
constexpr int kText = 65535;
}  // namespace

frmStep4::frmStep4() : WizardPage(QStringLiteral("Orvane v2.0 - Step 4")) {
    Label1 = MakeLabel("Label1", QStringLiteral("Register TAVIK administrator account:"), 2040, 240,
                       4335, 255);
    const struct {
        QLabel** label;
        const char* labelName;
        const char* caption;
        QLineEdit** box;
        const char* boxName;
        int columnWidth;  // what the box's column of table `user` holds
    } rows[] = {
        {&Label2, "Label2", "Login:", &editLogin, "editLogin", kVarchar20},
        {&Label3, "Label3", "User name:", &editUsername, "editUsername", kText},
        {&Label4, "Label4", "Password:", &editPassword, "editPassword", kText},
        {&Label5, "Label5", "Reenter password:", &editPassword2, "editPassword2", kText},
        {&Label6, "Label6", "E-mail:", &editEmail, "editEmail", kVarchar20},
    };
    // Each row sits 480 below the last, with the caption 15 below its box's top: boxes at 720,
    // 1200, 1680, 2160 and 2640, captions at 735, 1215 and so on.
    int top = 720;
    for (const auto& row : rows) {
        *row.label =
            MakeLabel(row.labelName, QString::fromLatin1(row.caption), 2040, top + 15, 1455, 255);
        *row.box = Make<EditBox>(row.boxName, 3600, top, 2775, 285);
        (*row.box)->setMaxLength(row.columnWidth);
        top += 480;
    }
    editPassword->setEchoMode(QLineEdit::Password);
    editPassword2->setEchoMode(QLineEdit::Password);

    MakeStepButtons(this, QStringLiteral("&Next  >"));
}

void frmStep4::btnNext_Click() {
    // Only the login is trimmed and required; user name, password and e-mail go in as typed and
    // may be empty.
    const std::string login = TrimBlanks(BoxText(*editLogin));
    if (login.empty()) {
        ShowMessage("Please enter a login name.");
        return;
    }
    // The check compares the raw texts, so a trailing blank in one box alone counts as a mismatch.
    if (editPassword->text() != editPassword2->text()) {
        ShowMessage("Passwords do not match, please retype the password");
        editPassword->clear();
        editPassword2->clear();
        return;
    }
    const InstallerGlobals& g = Globals();
    const AdministratorAccount account{login, BoxText(*editPassword), BoxText(*editUsername),
                                       BoxText(*editEmail)};
    try {
        // A false answer ends the click with no message from this page and leaves system.conf
        // untouched.
        if (!InsertAdministrator(g.DbUser, g.DbPassword, account))
            return;
    } catch (const cMysqlError& error) {
        ShowMessage(error.description());
        return;
    }
    const std::string settings = g.CgiDir + "\\system.conf";
    WriteIniValue("System", "database_connectstring", "DBI:mysql:realmedia", settings);
    WriteIniValue("System", "database_userstring", g.DbUser, settings);
    WriteIniValue("System", "database_passwordstring", g.DbPassword, settings);
    WriteIniValue("System", "adminmail", account.email, settings);
    SwitchTo<frmStep5>(this);
}

void frmStep4::btnBack_Click() {
    SwitchTo<frmStep3>(this, [](frmStep3& step3) {
        ShowText(*step3.editUsername, Globals().DbUser);
        ShowText(*step3.editPassword, Globals().DbPassword);
    });
}

void frmStep4::btnCancel_Click() {
    Unload();
}
