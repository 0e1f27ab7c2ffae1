/*
 * Step 3 asks for the database root account, checks it with AccountRefusal, stores it in the
 * globals, starts the database service and calls CreateRealmediaDatabase before moving to Step 4.
 * A refusal, a failed service start, a false return or a thrown cMysqlError keeps the user on this
 * page. The constructor lets this page resize and shrinks the bold label's font to fit its place.
 * Back returns to Step 2 and refreshes its boxes.
 */
#include "installer/frmStep3.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

#include "common/edit_box.h"
#include "common/message_box.h"
#include "common/plugin_account.h"
#include "installer/frmStep2.h"
#include "installer/frmStep4.h"
#include "installer/globals.h"
#include "installer/mysql/cMysql.h"
#include "installer/realmedia_db.h"
#include "platform/process.h"

frmStep3::frmStep3()
    : WizardPage(QStringLiteral("Orvane v2.0 - Step 3"),
                 PageLayout{.widthTwips = 6570, .heightTwips = 4185}) {
    // This page alone may be resized, minimised and maximised.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, false);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);

    Label1 = MakeLabel("Label1", QStringLiteral("Enter MySQL root account:"), 2040, 240, 4815, 255);
    Label2 = MakeLabel("Label2", QStringLiteral("User name:"), 2040, 720, 975, 255);
    editUsername = Make<EditBox>("editUsername", 3480, 720, 2895, 285);
    editUsername->setText(QStringLiteral("root"));
    Label3 = MakeLabel("Label3", QStringLiteral("Password:"), 2040, 1200, 855, 255);
    editPassword = Make<EditBox>("editPassword", 3480, 1200, 2895, 285);
    editPassword->setEchoMode(QLineEdit::Password);
    Label5 = MakeLabel("Label5", QStringLiteral("Information :"), 2040, 1680, 975, 255);
    // Bold in the page's face, made just small enough to fit the place drawn for it.
    QFont bold = Label5->font();
    bold.setBold(true);
    // Starting at 8 pt, the loop takes at most eight 0.25 pt steps and stops at 6 pt even if the
    // text still overflows.
    while (QFontMetrics(bold).horizontalAdvance(Label5->text()) > Label5->width() &&
           bold.pointSizeF() > 6) {
        bold.setPointSizeF(bold.pointSizeF() - 0.25);
    }
    Label5->setFont(bold);
    Label4[0] = MakeLabel(
        "Label4_0",
        QStringLiteral("The MySQL root account can be set from WinMySQL Admin. If you have not set "
                       "it please set it before you continuing as it will introduce security "
                       "risk."),
        2040, 1920, 4335, 735);
    Label4[1] = MakeLabel(
        "Label4_1",
        QStringLiteral("If this is the first time you install Mysql DB Server, then root login "
                       "name and empty password is your current Mysql DB server user. Clicking "
                       "next is okay."),
        2040, 2640, 4335, 735);
    for (QLabel* label : Label4)
        label->setWordWrap(true);

    MakeStepButtons(this, QStringLiteral("&Next  >"));
}

void frmStep3::btnNext_Click() {
    const std::string user = BoxText(*editUsername);
    const std::string password = BoxText(*editPassword);
    if (const char* refusal = AccountRefusal(user, password)) {
        ShowMessage(refusal);
        return;
    }
    InstallerGlobals& g = Globals();
    // The account is stored before the service start and the database step, so it stays in the
    // globals even when either of them fails afterwards.
    g.DbUser = user;
    g.DbPassword = password;
    try {
        // Not waited for: a service that is not up yet shows as a failed connection.
        if (platform::Error error = platform::StartCommand(
                "net start mysql", platform::WindowStyle::MinimizedNoFocus)) {
            ShowMessage(error.description);
            return;
        }
        // A false return stays on this page with no message shown here.
        if (!CreateRealmediaDatabase(g.DbUser, g.DbPassword))
            return;
    } catch (const cMysqlError& error) {
        // Only cMysqlError is caught here: its description is shown and the page stays open, while
        // any other exception passes on.
        ShowMessage(error.description());
        return;
    }
    SwitchTo<frmStep4>(this);
}

// The callback refreshes Step 2's boxes from the globals, which hold the folders confirmed by Step
// 2's last Next.
void frmStep3::btnBack_Click() {
    // The copy page is passed over.
    SwitchTo<frmStep2>(
        this, [](frmStep2& step2) { step2.ShowFolders(); }, SwitchOrder::CloseThenShow);
}

void frmStep3::btnCancel_Click() {
    Unload();
}
