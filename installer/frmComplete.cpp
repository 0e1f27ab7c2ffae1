/*
 * The wizard's last page: two labels report the finished copy and ask for a reboot, and the Finish
 * button, wired in the constructor, unloads the page through btnFinish_Click.
 */
#include "installer/frmComplete.h"

#include <QLabel>
#include <QPushButton>

frmComplete::frmComplete() : WizardPage(QStringLiteral("Orvane v2.0 - Complete")) {
    Label1 = MakeLabel("Label1",
                       QStringLiteral("Congratulations! Copying files completed successfully."),
                       2040, 240, 4815, 255);
    Label2 = MakeLabel("Label2", QStringLiteral("Please reboot system to complete installation."),
                       2040, 600, 4335, 255);
    btnFinish = MakeNextButton("btnFinish", QStringLiteral("&Finish"));
    connect(btnFinish, &QPushButton::clicked, this, [this] { btnFinish_Click(); });
}

void frmComplete::btnFinish_Click() {
    Unload();
}
