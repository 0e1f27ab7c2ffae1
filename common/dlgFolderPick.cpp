#include "common/dlgFolderPick.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>
#include <cctype>

#include "common/code_page_qt.h"
#include "common/edit_box.h"
#include "common/message_box.h"
#include "common/twips.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace {

char DriveOf(const std::string& path) {
    return path.size() >= 2 && path[1] == ':'
               ? char(std::tolower(static_cast<unsigned char>(path[0])))
               : '\0';
}

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '\\')
        folder += '\\';
    return folder;
}

// The folders from the root down to `folder`: "C:\A\B" gives "C:\", "C:\A", "C:\A\B".
std::vector<std::string> Ancestors(const std::string& folder) {
    std::vector<std::string> chain;
    std::size_t start = 0;
    while (start < folder.size()) {
        std::size_t end = folder.find('\\', start);
        if (end == std::string::npos)
            end = folder.size();
        const std::string part = folder.substr(start, end - start);
        if (!part.empty()) {
            if (chain.empty()) {
                chain.push_back(part + "\\");
            } else {
                chain.push_back(WithSlash(chain.back()) + part);
            }
        }
        start = end + 1;
    }
    return chain;
}

QString Indent(int level) {
    return QString(level * 2, QLatin1Char(' '));
}

}  // namespace

FolderList::FolderList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const std::string folder = ToCodePage(item->data(Qt::UserRole).toString());
        if (folder != path_ && !SetPath(folder)) {
            // A folder that vanished since the list was drawn simply stays closed.
        }
    });
}

platform::Error FolderList::SetPath(const std::string& folder) {
    const auto entries = platform::FindFiles(WithSlash(folder) + "*.*");
    if (!entries) {
        const char drive = DriveOf(folder);
        return platform::MakeError(drive != '\0' && !platform::DriveReady(drive)
                                       ? platform::kDeviceUnavailable
                                       : platform::kPathNotFound,
                                   "dlgFolderPick");
    }
    std::vector<std::string> subFolders;
    for (const auto& entry : *entries) {
        const bool hidden = (entry.attributes & platform::FILE_ATTRIBUTE_HIDDEN) != 0;
        if ((entry.attributes & platform::FILE_ATTRIBUTE_DIRECTORY) != 0 && !hidden &&
            entry.name != "." && entry.name != "..") {
            subFolders.push_back(entry.name);
        }
    }
    std::sort(subFolders.begin(), subFolders.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
    });

    path_ = folder;
    clear();
    const std::vector<std::string> chain = Ancestors(folder);
    int level = 0;
    for (const std::string& step : chain) {
        std::string name = step;
        if (level > 0)
            name = step.substr(step.find_last_of('\\') + 1);
        auto* item = new QListWidgetItem(Indent(level) + FromCodePage(name), this);
        item->setData(Qt::UserRole, FromCodePage(step));
        ++level;
    }
    for (const std::string& name : subFolders) {
        auto* item = new QListWidgetItem(Indent(level) + FromCodePage(name), this);
        item->setData(Qt::UserRole, FromCodePage(WithSlash(folder) + name));
    }
    if (!chain.empty())
        setCurrentRow(int(chain.size()) - 1);
    if (onChange)
        onChange();
    return {};
}

dlgFolderPick::dlgFolderPick(OkHandler ok, QWidget* parent)
    : Dialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::CustomizeWindowHint),
      ok_(std::move(ok)) {
    setObjectName(QStringLiteral("dlgFolderPick"));
    setWindowTitle(QStringLiteral("Pick folder"));
    setFixedSize(TwipsSize(4455, 3555));
    setModal(true);

    Drive1 = new QComboBox(this);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    PlaceTwips(Drive1, 120, 120, 2295, 315);
    for (char letter : platform::Drives()) {
        Drive1->addItem(QString(QChar(letter)) + QLatin1Char(':'), QChar(letter));
    }

    Dir1 = new FolderList(this);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    PlaceTwips(Dir1, 120, 480, 4215, 2115);

    Label1 = new QLabel(QStringLiteral("Selected folder: "), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    PlaceTwips(Label1, 120, 2760, 1215, 255);

    Text1 = new EditBox(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    PlaceTwips(Text1, 1320, 2760, 3015, 285);
    Text1->setReadOnly(true);
    Text1->setFrame(false);
    QPalette face = Text1->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    Text1->setPalette(face);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    PlaceTwips(OKButton, 1800, 3120, 1150, 320);
    OKButton->setDefault(true);
    SetDefaultButton(OKButton);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    PlaceTwips(CancelButton, 3120, 3120, 1150, 320);
    CancelButton->setAutoDefault(false);

    // Load step: the folder list starts at the program's current folder.
    const std::string start = platform::CurrentDirectory();
    Dir1->SetPath(start);
    OldDrive = start;
    SelectDrive(DriveOf(start));

    Dir1->onChange = [this] { Dir1_Change(); };
    connect(Drive1, &QComboBox::currentIndexChanged, this, [this] { Drive1_Change(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
    Dir1_Change();
}

void dlgFolderPick::SelectDrive(char letter) {
    const int index = Drive1->findData(QChar(letter));
    if (index >= 0)
        Drive1->setCurrentIndex(index);
}

void dlgFolderPick::Dir1_Change() {
    ShowText(*Text1, Dir1->Path());  // a long path shows its drive and first folders
}

void dlgFolderPick::Drive1_Change() {
    const QString picked = Drive1->currentText();
    if (picked.isEmpty())
        return;
    const char letter = char(picked.at(0).toLatin1());
    // The drive's own current folder: where the program stands on its own drive, else the root.
    const std::string current = platform::CurrentDirectory();
    const std::string folder = DriveOf(current) == letter ? current : picked.toStdString() + "\\";
    platform::Error error;
    if (!platform::DriveReady(letter)) {
        error = platform::MakeError(platform::kDeviceUnavailable, "dlgFolderPick");
    } else {
        error = Dir1->SetPath(folder);
    }
    if (!error) {
        OldDrive = picked.toStdString();
        return;
    }
    if (error.number == platform::kDeviceUnavailable) {
        ShowMessage("Drive not accessable");
    } else {
        ShowMessage("Unexpected error." + std::to_string(error.number) + " : " + error.description);
    }
    // Back to the last good drive, which is itself a drive change; when that drive is the one
    // that just failed, going back would fail again without end, so the list stays.
    if (DriveOf(OldDrive) != letter)
        SelectDrive(DriveOf(OldDrive));
}

void dlgFolderPick::OKButton_Click() {
    if (ok_)
        ok_(BoxText(*Text1));
    accept();
}

void dlgFolderPick::CancelButton_Click() {
    reject();
}
