/*
 * Gives every wizard page a fixed-size window, the side picture and the rule above the buttons.
 * The protected helpers create controls as children of the page, set each one's object name and
 * place it in twips through Make. MakeStepButtons builds Cancel, Back and Next in their usual
 * places. It wires each button's clicks to a callback that the templated overload forwards to the
 * page's own handlers.
 */
#include "installer/wizard_page.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <utility>

#include "common/twips.h"
#include "installer/side_picture.h"

WizardPage::WizardPage(const QString& caption, PageLayout layout)
    : Form(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
    setWindowTitle(caption);
    // The default layout is 6600 by 4200 twips.
    setFixedSize(TwipsSize(layout.widthTwips, layout.heightTwips));
    if (layout.sidePicture) {
        // The label is placed before its pixmap is drawn, so SidePicture gets the label's final
        // size.
        Picture1 = Make<QLabel>("Picture1", 240, 240, 1560, 3060);
        Picture1->setPixmap(SidePicture(Picture1->size()));
    }
    // The rule sits at 3480 twips, above the button row at 3720.
    Frame1 = Make<QFrame>("Frame1", 240, 3480, 6135, 120);
    Frame1->setFrameShape(QFrame::HLine);
    Frame1->setFrameShadow(QFrame::Sunken);
}

void WizardPage::Name(QObject* object, const char* name) {
    // Object names are taken as Latin-1.
    object->setObjectName(QString::fromLatin1(name));
}

void WizardPage::Place(QWidget* widget, int left, int top, int width, int height) {
    PlaceTwips(widget, left, top, width, height);
}

QPushButton* WizardPage::MakeButton(const char* name, const QString& text, int left, int top,
                                    int width, int height) {
    auto* button = Make<QPushButton>(name, left, top, width, height);
    button->setText(text);
    // Without this a button could become the default merely by taking the focus; only Next is made
    // the default.
    button->setAutoDefault(false);
    return button;
}

QLabel* WizardPage::MakeLabel(const char* name, const QString& text, int left, int top, int width,
                              int height) {
    auto* label = Make<QLabel>(name, left, top, width, height);
    label->setText(text);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QPushButton* WizardPage::MakeCancelButton(const char* name, const QString& text, int left) {
    // The three buttons share the row. Cancel spans 2400 to 3550 twips, Back spans 3720 to 4870
    // and Next spans 5040 to 6190, which leaves a gap of 170 twips between each pair.
    QPushButton* button = MakeButton(name, text, left, 3720, 1150, 320);
    TakesFocusOnlyFromUser(button);
    return button;
}

QPushButton* WizardPage::MakeBackButton(const char* name, const QString& text) {
    QPushButton* button = MakeButton(name, text, 3720, 3720, 1150, 320);
    TakesFocusOnlyFromUser(button);
    return button;
}

QPushButton* WizardPage::MakeNextButton(const char* name, const QString& text) {
    QPushButton* button = MakeButton(name, text, 5040, 3720, 1150, 320);
    // Qt's default flag is set and the page's Form is told as well, so both agree on which button
    // is the default.
    button->setDefault(true);
    SetDefaultButton(button);
    return button;
}

void WizardPage::MakeStepButtons(const QString& nextText, QPushButton*& cancel, QPushButton*& back,
                                 QPushButton*& next, std::function<void()> onCancel,
                                 std::function<void()> onBack, std::function<void()> onNext) {
    cancel = MakeCancelButton("btnCancel", QStringLiteral("Cancel"));
    back = MakeBackButton("btnBack", QStringLiteral("< &Back"));
    next = MakeNextButton("btnNext", nextText);
    // Passing `this` as context ends each connection when the page is destroyed. The callbacks
    // ignore the `checked` argument that `clicked` carries.
    connect(cancel, &QPushButton::clicked, this, std::move(onCancel));
    connect(back, &QPushButton::clicked, this, std::move(onBack));
    connect(next, &QPushButton::clicked, this, std::move(onNext));
}
