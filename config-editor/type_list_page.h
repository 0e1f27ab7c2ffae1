#pragma once
// The MIME-type and icon-type pages are one design with two sets of words: a list of one section
// of system.conf (an extension and its value per row) and an add dialog that writes one more key
// into that section at once.
#include <QPointer>
#include <string>

#include "config-editor/editor_page.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class TypeListPage;

// What tells the two pages and their dialogs apart.
struct TypeListWords {
    const char* caption;
    const char* section;
    const char* columnKey;     // the second column's key
    const char* columnHeader;  // and its header
    const char* dialogCaption;
    const char* dialogLabel;  // the add dialog's second label
    // A line without "=" stops the listing with a message (else it is listed and the listing
    // goes on).
    bool lineWithoutEqualsStops;
};

// The add dialog: an extension and its value; OK adds the row and writes the key. It outlives
// the page it was opened from: left open when that page goes, its OK still writes the key (which
// needs nothing of the page), and the next page of its kind takes it over. It is a window of the
// editor: the program does not end while it is open, unless the editor ends for want of a
// settings file, which takes the dialog with it.
class dlgAddType : public Dialog {
public:
    dlgAddType(TypeListPage& page, const TypeListWords& words);

    // The page whose list OK adds to; null while it belongs to no page.
    TypeListPage* Page() const { return page_; }
    // Moves the dialog, open or not, to `page` (null: to no page), where it stays on the screen.
    void BelongTo(TypeListPage* page);

    void OKButton_Click();
    void CancelButton_Click();

    QLabel* Label1;
    QLineEdit* Text1;
    QLabel* Label2;
    QLineEdit* Text2;
    QPushButton* OKButton;
    QPushButton* CancelButton;

private:
    QPointer<TypeListPage> page_;
    std::string section_;
};

class TypeListPage : public EditorPage {
public:
    // Fills the list from the page's section.
    void Load() override;

    void btnAdd_Click();
    virtual void btnBack_Click() = 0;
    virtual void btnNext_Click() = 0;

    // Adds a row at the end of the list.
    void AddRow(const QString& extension, const QString& value);

    QTreeWidget* ListView1;
    QPushButton* btnAdd;
    QPushButton* btnBack;
    QPushButton* btnNext;

    // The add dialog while it is open (at most one).
    QPointer<dlgAddType> AddDialog;

protected:
    explicit TypeListPage(const TypeListWords& words);
    virtual dlgAddType* NewAddDialog() = 0;
    // An open add dialog stays open when its page goes.
    void Unloading() override;

private:
    const TypeListWords& words_;
};
