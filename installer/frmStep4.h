#pragma once
// Step 4: the web application's administrator. Next enters the administrator's row into table
// `user` and writes the database keys and the administrator's e-mail address into system.conf.
#include "installer/wizard_page.h"

class QLabel;
class QLineEdit;
class QPushButton;

class frmStep4 : public WizardPage {
public:
    frmStep4();

    void btnNext_Click();
    void btnBack_Click();
    void btnCancel_Click();

    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* editLogin;
    QLabel* Label3;
    QLineEdit* editUsername;
    QLabel* Label4;
    QLineEdit* editPassword;
    QLabel* Label5;
    QLineEdit* editPassword2;
    QLabel* Label6;
    QLineEdit* editEmail;
    QPushButton* btnCancel;
    QPushButton* btnBack;
    QPushButton* btnNext;
};
