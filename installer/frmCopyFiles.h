#pragma once
// The copy page: a second after it opens it stops the streaming server, copies the six
// installation folders into the web server's and the streaming server's folders, records the
// folders for the uninstaller, starts the streaming server again and writes `basedir`.
#include <QTimer>
#include <string>

#include "installer/wizard_page.h"
#include "platform/error.h"

class QLabel;
class QProgressBar;
class QPushButton;

class frmCopyFiles : public WizardPage {
public:
    frmCopyFiles();

    void Load() override;
    // The copy: runs once, a second after the page has been loaded.
    void Timer1_Timer();
    void btnNext_Click();
    void btnBack_Click();
    void btnCancel_Click();

    QLabel* Label1;
    QProgressBar* ProgressBar1;
    QTimer Timer1;
    QPushButton* btnCancel;
    QPushButton* btnBack;
    QPushButton* btnNext;

private:
    platform::Error Copy();
};

// Gives every file below `fPath` the normal attributes (read-only and archive cleared), walking
// sub-folders depth first; hidden entries are not seen, and the folders' own attributes stay.
// A folder that does not exist is left alone. Nothing outside `fPath` is changed: a link out of
// it is neither entered nor changed, and a link back into a folder on the walk's path is not
// entered.
platform::Error SetFileAttr(const std::string& fPath);
