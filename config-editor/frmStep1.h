#pragma once
// The System page, the editor's start window: each time it opens it locates system.conf (through
// config.ini, else by asking with the file-open dialog) and shows the keys of its section System;
// Next writes them back, rewrites the system folder's qmconfig.cfg and opens the MIME-type page.
#include <QPointer>
#include <array>
#include <string>

#include "config-editor/editor_page.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class dlgFolderPick;

class frmStep1 : public EditorPage {
public:
    frmStep1();

    // Locates the settings file and fills the boxes; when either fails, says so and ends the
    // editor.
    void Load() override;

    void btnNext_Click();
    void btnRealBrowse_Click();

    QGroupBox* fraWebServer;
    QGroupBox* fraRealServer;
    QGroupBox* fraMySql;

    QLineEdit* txtWeb;
    QLineEdit* txtWebPort;
    QLineEdit* txtRealServer;
    QLineEdit* txtRealPort;
    QLineEdit* txtRealBase;
    QPushButton* btnRealBrowse;
    QLineEdit* txtVirtualDir;
    QLineEdit* txtRealLogin;
    QLineEdit* txtRealPasswd;
    QLineEdit* txtDatabase;
    QLineEdit* txtDBLogin;
    QLineEdit* txtDBPasswd;
    QLineEdit* txtEmail;
    QLineEdit* txtSmtp;
    QLineEdit* txtIcon;

    QPushButton* btnBack;
    QPushButton* btnNext;

    // The folder picker while it is open (at most one).
    QPointer<dlgFolderPick> Picker;

private:
    struct KeyBox {
        const char* key;
        QLineEdit* box;
    };
    // The keys that each show in one box, in the order Next writes them.
    std::array<KeyBox, 12> KeyBoxes() const;

    bool LocateSettingsFile();
    bool FillPage();
    QLineEdit* MakeBox(const char* name, int left, int top, int width);
};
