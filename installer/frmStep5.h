#pragma once
// Step 5: the streaming server's administrator account and port, kept in system.conf.
#include "installer/wizard_page.h"

class QLabel;
class QLineEdit;
class QPushButton;

class frmStep5 : public WizardPage {
public:
    frmStep5();

    void Load() override;
    void btnNext_Click();
    void btnBack_Click();
    void btnCancel_Click();

    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* editLogin;
    QLabel* Label3;
    QLineEdit* editPassword;
    QLabel* Label4;
    QLineEdit* editPort;
    QPushButton* btnCancel;
    QPushButton* btnBack;
    QPushButton* btnNext;
};
