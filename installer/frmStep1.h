#pragma once
// Step 1: the choice of web server. IIS is shown but disabled, so Apache is always the choice.
#include "installer/wizard_page.h"

class QLabel;
class QPushButton;
class QRadioButton;

class frmStep1 : public WizardPage {
public:
    frmStep1();

    void btnNext_Click();
    void btnBack_Click();
    void btnCancel_Click();

    QLabel* Label1;
    QRadioButton* radioIIS;
    QRadioButton* radioApache;
    QPushButton* btnCancel;
    QPushButton* btnBack;
    QPushButton* btnNext;
};
