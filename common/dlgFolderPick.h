#pragma once
// The folder picker: a drive list, a folder list in which a double-click opens a folder (a single
// click only highlights it), and the folder now open. Each program's OK handler decides which of
// its boxes receives the folder; Cancel and the close box change nothing.
#include <QListWidget>
#include <functional>
#include <string>

#include "common/form.h"
#include "platform/error.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The folder list: the open folder with the folders above it, then its sub-folders.
class FolderList : public QListWidget {
public:
    explicit FolderList(QWidget* parent = nullptr);

    // Opens `folder` (a Windows path). On failure the list stays as it was.
    platform::Error SetPath(const std::string& folder);
    const std::string& Path() const { return path_; }

    // Runs after the open folder has changed.
    std::function<void()> onChange;

private:
    std::string path_;
};

class dlgFolderPick : public Dialog {
public:
    using OkHandler = std::function<void(const std::string& folder)>;

    // Loads the dialog (its load step runs here); `ok` receives the selected folder on OK.
    explicit dlgFolderPick(OkHandler ok, QWidget* parent = nullptr);

    void Drive1_Change();
    void Dir1_Change();
    void OKButton_Click();
    void CancelButton_Click();

    QComboBox* Drive1;
    FolderList* Dir1;
    QLabel* Label1;
    QLineEdit* Text1;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    // The last drive that could be read, to which the drive list returns after a failed change.
    std::string OldDrive;

private:
    void SelectDrive(char letter);
    OkHandler ok_;
};
