#include "installer/frmStepMain.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "installer/frmStep1.h"
#include "installer/licence_text.h"

frmStepMain::frmStepMain()
    : WizardPage(QStringLiteral("Orvane v2.0 - Agreement"), PageLayout{.sidePicture = false}) {
    Label1 = MakeLabel("Label1", QStringLiteral("License of Agreement"), 240, 120, 2175, 255);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);

    Text1 = Make<QPlainTextEdit>("Text1", 240, 480, 6135, 2295);
    Text1->setReadOnly(true);
    // Read-only, yet with a caret that the keys move and the view follows, as in a read-only
    // multi-line edit box: Ctrl+End and Ctrl+Home go to the agreement's end and start.
    Text1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setPlainText(LicenceAgreementText());

    Option1 = Make<QRadioButton>("Option1", 240, 2880, 6135, 255);
    Option1->setText(QStringLiteral("I accept the terms in the License Agreement"));
    Option2 = Make<QRadioButton>("Option2", 240, 3240, 6135, 255);
    Option2->setText(QStringLiteral("I do not accept the License Agreement"));

    // No Back here: Cancel stands in Back's place.
    btn_Cancel = MakeCancelButton("btn_Cancel", QStringLiteral("&Cancel"), 3720);
    btn_Next = MakeNextButton("btn_Next", QStringLiteral("&Next >"));
    connect(btn_Cancel, &QPushButton::clicked, this, [this] { btn_Cancel_Click(); });
    connect(btn_Next, &QPushButton::clicked, this, [this] { btn_Next_Click(); });
}

void frmStepMain::btn_Next_Click() {
    if (Option1->isChecked()) {
        SwitchTo<frmStep1>(this);
    } else if (Option2->isChecked()) {
        EndProgram();
    }
    // Neither chosen: the click does nothing, and the page does not say why.
}

void frmStepMain::btn_Cancel_Click() {
    EndProgram();
}
