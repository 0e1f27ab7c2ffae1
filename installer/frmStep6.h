#pragma once
// Step 6: the server addresses. Next finishes the installation in one pass: the address keys of
// system.conf, both copies of qmconfig.cfg, the program folder with its files, and the Start-menu
// group with its three shortcuts.
#include "installer/wizard_page.h"
#include "platform/error.h"

class QLabel;
class QLineEdit;
class QPushButton;

class frmStep6 : public WizardPage {
public:
    frmStep6();

    void Load() override;
    void btnNext_Click();
    void btnBack_Click();
    void btnCancel_Click();

    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* editWeb;
    QLabel* Label3;
    QLineEdit* editWebPort;
    QLabel* Label4;
    QLineEdit* editRealServer;
    QLabel* Label5;
    QLineEdit* editSMTP;
    QPushButton* btnCancel;
    QPushButton* btnBack;
    QPushButton* btnNext;

private:
    // Everything Next does before the completion page; the first failure stops it.
    platform::Error Finish();
};
