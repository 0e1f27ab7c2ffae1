/*
 * Step 1 shows the web server choice with IIS disabled and Apache checked. Next leads to the
 * folder search or to Step 2, Back returns to the main page, and Cancel unloads.
 */
#include "installer/frmStep1.h"

#include <QLabel>
#include <QRadioButton>

#include "installer/frmSearchApache.h"
#include "installer/frmStep2.h"
#include "installer/frmStepMain.h"
#include "installer/globals.h"

frmStep1::frmStep1() : WizardPage(QStringLiteral("Orvane v2.0 - Step 1")) {
    Label1 =
        MakeLabel("Label1", QStringLiteral("Choose web server application:"), 2040, 240, 2295, 255);
    radioIIS = Make<QRadioButton>("radioIIS", 2040, 600, 2415, 195);
    radioIIS->setText(QStringLiteral("IIS"));
    radioIIS->setEnabled(false);
    radioApache = Make<QRadioButton>("radioApache", 2040, 840, 2415, 255);
    radioApache->setText(QStringLiteral("Apache"));
    radioApache->setChecked(true);

    MakeStepButtons(this, QStringLiteral("&Next >"));
}

void frmStep1::btnNext_Click() {
    if (!radioApache->isChecked())
        return;
    // Every Next repeats the search while WebRootDir is empty, including after a search that found
    // no usable registry root. Once a root is set, by the search or by Step 2's Next, the search
    // is skipped.
    if (Globals().WebRootDir.empty()) {
        // The disk search runs only while no web root is known.
        SwitchTo<frmSearchApache>(this);
    } else {
        SwitchTo<frmStep2>(this, SwitchOrder::CloseThenShow);
    }
}

void frmStep1::btnBack_Click() {
    SwitchTo<frmStepMain>(this);
}

void frmStep1::btnCancel_Click() {
    Unload();
}
