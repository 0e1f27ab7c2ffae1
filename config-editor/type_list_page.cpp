/*
 * Builds the two-column list page that the MIME-type and icon-type pages share, and its add
 * dialog. Load fills the tree from one section of SystemConfPath. btnAdd_Click shows a non-modal
 * dlgAddType, whose OK appends a row to whichever page holds it and writes the key at once. A
 * static per-section registry remembers the open dialog, so a later page of the same kind adopts
 * it instead of opening a second one. Unloading detaches the dialog from a page that is going
 * away.
 */
#include "config-editor/type_list_page.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <map>

#include "common/blanks.h"
#include "common/code_page_qt.h"
#include "common/edit_box.h"
#include "common/m_globals.h"
#include "common/message_box.h"
#include "common/twips.h"
#include "config-editor/config_globals.h"

namespace {

// Keeps empty pieces and always returns at least one: "ext=text/x" gives {"ext", "text/x"}, "ext"
// gives {"ext"}, "a==b" gives {"a", "", "b"}, and "" gives {""}.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return pieces;
        start = end + 1;
    }
}

// The add dialog of each section that is open, whichever page it belongs to.
QPointer<dlgAddType>& OpenAddDialog(const std::string& section) {
    // Keyed by section name, so the two kinds of page never share a dialog. operator[] inserts a
    // null pointer on first use, and the QPointer turns null again once a closed dialog has been
    // deleted.
    static std::map<std::string, QPointer<dlgAddType>> open;
    return open[section];
}

template <class W>
W* Place(W* widget, const char* name, int left, int top, int width, int height) {
    widget->setObjectName(QString::fromLatin1(name));
    PlaceTwips(widget, left, top, width, height);
    return widget;
}

}  // namespace

// The dialog is created as a child of `page`, so Qt would destroy it with that page unless
// BelongTo moves it elsewhere first.
dlgAddType::dlgAddType(TypeListPage& page, const TypeListWords& words)
    : Dialog(&page, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                        Qt::CustomizeWindowHint),
      page_(&page),
      section_(words.section) {
    setWindowTitle(QString::fromLatin1(words.dialogCaption));
    setFixedSize(TwipsSize(4515, 1275));
    Label1 =
        Place(new QLabel(QStringLiteral("File extension:"), this), "Label1", 120, 270, 1335, 255);
    Text1 = Place(new EditBox(this), "Text1", 1500, 240, 1575, 285);
    Label2 = Place(new QLabel(QString::fromLatin1(words.dialogLabel), this), "Label2", 120, 690,
                   1335, 255);
    Text2 = Place(new EditBox(this), "Text2", 1500, 660, 1575, 285);
    OKButton = Place(new QPushButton(QStringLiteral("OK"), this), "OKButton", 3195, 210, 1215, 345);
    CancelButton = Place(new QPushButton(QStringLiteral("Cancel"), this), "CancelButton", 3195, 660,
                         1215, 345);
    // Neither is the default button: Enter presses only a button that has the focus.
    for (QPushButton* button : {OKButton, CancelButton}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
    // Discarded when it closes, so the next Add opens it empty.
    connect(this, &QDialog::finished, this, &QObject::deleteLater);
    // It can outlive every page (Done on the association page, a page's close box), and what is
    // typed into it is still to be written: the editor runs on while it is open.
    CountAsProgramWindow();
}

void dlgAddType::BelongTo(TypeListPage* page) {
    const QPoint place = pos();
    const bool shown = isVisible();
    // Qt hides a widget whose parent changes, so the place and visibility are saved first and
    // restored afterwards. Passing the current windowFlags keeps it a separate dialog window
    // rather than a widget drawn inside the new parent.
    setParent(page, windowFlags());
    page_ = page;
    if (shown) {
        move(place);
        show();
    }
}

void dlgAddType::OKButton_Click() {
    const std::string extension = TrimBlanks(BoxText(*Text1));
    const std::string value = TrimBlanks(BoxText(*Text2));
    // Both fields are trimmed of blanks first, so a field of spaces only counts as empty, and then
    // nothing is added or written.
    if (extension.empty() || value.empty()) {
        ShowMessage("Invalid entry");
        return;
    }
    // With no page, because it was left open when its page went, the key is still written below;
    // only the visible row is skipped.
    if (page_)
        page_->AddRow(FromCodePage(extension), FromCodePage(value));
    WriteIniValue(section_, extension, value, SystemConfPath);
    // accept() emits finished, which schedules the dialog's deletion (the registry's QPointer then
    // reads null) and clears the page's AddDialog.
    accept();
}

void dlgAddType::CancelButton_Click() {
    reject();
}

TypeListPage::TypeListPage(const TypeListWords& words)
    : EditorPage(QString::fromLatin1(words.caption)), words_(words) {
    ListView1 = Make<QTreeWidget>("ListView1", 120, 120, 6330, 3780);
    ListView1->setRootIsDecorated(false);
    ListView1->setItemsExpandable(false);
    ListView1->setColumnCount(0);
    btnAdd = MakeButton("btnAdd", QStringLiteral("Add"), 120, 4080, 1155, 315);
    btnBack = MakeBackButton();
    btnNext = MakeButton("btnNext", QStringLiteral("&Next >"), 5280, 4080, 1155, 315);
    SetDefaultButton(btnNext);
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAdd_Click(); });
    connect(btnBack, &QPushButton::clicked, this, [this] { btnBack_Click(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { btnNext_Click(); });
}

void TypeListPage::Load() {
    // The two columns: the extension, then the value under the page's own key and header.
    ListView1->setColumnCount(2);
    QTreeWidgetItem* header = ListView1->headerItem();
    header->setText(0, QStringLiteral("File types"));
    header->setData(0, Qt::UserRole, QStringLiteral("ext"));
    header->setText(1, QString::fromLatin1(words_.columnHeader));
    header->setData(1, Qt::UserRole, QString::fromLatin1(words_.columnKey));
    for (int column = 0; column < 2; ++column)
        header->setTextAlignment(column, Qt::AlignLeft | Qt::AlignVCenter);
    // Fixed widths of 1000 and 4500 twips are used instead of stretching the last column to the
    // width of the view.
    ListView1->header()->setStretchLastSection(false);
    ListView1->setColumnWidth(0, TwipsToPixels(1000));
    ListView1->setColumnWidth(1, TwipsToPixels(4500));

    const std::string section = ReadIniSection(words_.section, SystemConfPath);
    if (section.empty())
        return;
    for (const std::string& line : Split(section, '\0')) {
        const std::vector<std::string> pieces = Split(line, '=');
        AddRow(FromCodePage(pieces[0]), pieces.size() > 1 ? FromCodePage(pieces[1]) : QString());
        // The check comes after AddRow, so on a page that stops, the faulty line itself is listed
        // and only the lines after it are dropped; "\n\r" splits the message into two lines.
        if (pieces.size() == 1 && words_.lineWithoutEqualsStops) {
            ShowMessage("Configuration file error : " + line + "\n\r" +
                        "Skipping rest of configuration section");
            return;
        }
    }
}

void TypeListPage::AddRow(const QString& extension, const QString& value) {
    auto* row = new QTreeWidgetItem(ListView1);
    row->setText(0, extension);
    row->setText(1, value);
}

void TypeListPage::btnAdd_Click() {
    if (!AddDialog) {
        QPointer<dlgAddType>& open = OpenAddDialog(words_.section);
        if (open && open->isVisible()) {
            // Left open by an earlier page of this kind: this page takes it over.
            AddDialog = open;
            // Reparenting makes the dialog a child of this page, so its OK adds rows here from now
            // on.
            AddDialog->BelongTo(this);
        } else {
            AddDialog = NewAddDialog();
            AddDialog->setModal(false);
            open = AddDialog;
        }
        // A closed dialog is gone at once, so the next Add opens an empty one.
        connect(AddDialog, &QDialog::finished, this, [this] { AddDialog = nullptr; });
    }
    AddDialog->show();
    AddDialog->raise();
    AddDialog->activateWindow();
}

void TypeListPage::Unloading() {
    // Detached before the page is destroyed, since a Qt parent deletes its children. The dialog
    // stays on screen with page_ null until btnAdd_Click on a later page adopts it.
    if (AddDialog)
        AddDialog->BelongTo(nullptr);
}
