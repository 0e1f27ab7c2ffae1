#pragma once
// The start page: the licence agreement, accepted or not.
#include "installer/wizard_page.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class frmStepMain : public WizardPage {
public:
    frmStepMain();

    void btn_Next_Click();
    void btn_Cancel_Click();

    QLabel* Label1;
    QPlainTextEdit* Text1;
    QRadioButton* Option1;  // accept
    QRadioButton* Option2;  // do not accept
    QPushButton* btn_Cancel;
    QPushButton* btn_Next;
};
