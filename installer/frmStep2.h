#pragma once
// Step 2: the three folders the installation works in, typed or picked, stored on Next.
#include "installer/wizard_page.h"

class QLabel;
class QLineEdit;
class QPushButton;

class frmStep2 : public WizardPage {
public:
    frmStep2();

    void Load() override;
    // Shows WebRootDir, CgiDir and StreamServerDir in the three boxes.
    void ShowFolders();
    void btnNext_Click();
    void btnBack_Click();
    void btnCancel_Click();
    void btnBrowseRoot_Click();
    void btnBrowseCgi_Click();
    void btnBrowseRealServer_Click();

    // Which box the folder picker's OK fills: 0 editRoot, 1 editCgi, 2 editRealServer.
    int path = 0;

    QLabel* Label1;
    QLineEdit* editRoot;
    QPushButton* btnBrowseRoot;
    QLabel* Label2;
    QLineEdit* editCgi;
    QPushButton* btnBrowseCgi;
    QLabel* Label3;
    QLineEdit* editRealServer;
    QPushButton* btnBrowseRealServer;
    QPushButton* btnCancel;
    QPushButton* btnBack;
    QPushButton* btnNext;

private:
    void Browse(int box);
};
