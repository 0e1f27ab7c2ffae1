#pragma once
// Step 3: the MySQL account. Next keeps it in the globals, starts the MySQL service, and drops and
// builds the database `realmedia` with its four tables.
#include <array>

#include "installer/wizard_page.h"

class QLabel;
class QLineEdit;
class QPushButton;

class frmStep3 : public WizardPage {
public:
    frmStep3();

    void btnNext_Click();
    void btnBack_Click();
    void btnCancel_Click();

    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* editUsername;
    QLabel* Label3;
    QLineEdit* editPassword;
    QLabel* Label5;
    std::array<QLabel*, 2> Label4;  // the two information texts, Label4(0) and Label4(1)
    QPushButton* btnCancel;
    QPushButton* btnBack;
    QPushButton* btnNext;
};
