/*
 * Builds the parts that every editor page shares. The constructor gives the window its caption and
 * a size of 6570 x 4530 twips, which is 438 x 302 pixels. Each Make helper parents its control to
 * the page unless another parent is given, then names and places it in twips through Place.
 */
#include "config-editor/editor_page.h"

#include <QLabel>
#include <QPushButton>

#include "common/twips.h"

EditorPage::EditorPage(const QString& caption) {
    setWindowTitle(caption);
    resize(TwipsSize(6570, 4530));
}

void EditorPage::Place(QWidget* widget, const char* name, int left, int top, int width,
                       int height) {
    widget->setObjectName(QString::fromLatin1(name));
    PlaceTwips(widget, left, top, width, height);
}

QLabel* EditorPage::MakeLabel(const char* name, const QString& text, int left, int top, int width,
                              int height, QWidget* parent) {
    auto* label = Make<QLabel>(name, left, top, width, height, parent);
    label->setText(text);
    return label;
}

QPushButton* EditorPage::MakeButton(const char* name, const QString& text, int left, int top,
                                    int width, int height) {
    auto* button = Make<QPushButton>(name, left, top, width, height);
    button->setText(text);
    return button;
}

QPushButton* EditorPage::MakeBackButton() {
    // Back spans 3960 to 5115 twips, so it ends 165 twips left of the Next or Done button, which
    // starts at 5280 on the same row.
    QPushButton* button = MakeButton("btnBack", QStringLiteral("< &Back"), 3960, 4080, 1155, 315);
    TakesFocusOnlyFromUser(button);
    return button;
}
