#pragma once
// The completion page: Finish ends the program.
#include "installer/wizard_page.h"

class QLabel;
class QPushButton;

class frmComplete : public WizardPage {
public:
    frmComplete();

    void btnFinish_Click();

    QLabel* Label1;
    QLabel* Label2;
    QPushButton* btnFinish;
};
