#include "common/form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace {

std::vector<Form*>& Loaded() {
    static std::vector<Form*> forms;
    return forms;
}

// The dialogs that count as windows of the program and are open.
std::vector<Dialog*>& CountedDialogs() {
    static std::vector<Dialog*> dialogs;
    return dialogs;
}

// Set while EndProgram unloads every form: ending the program runs no form's unload step, so
// nothing new opens on the way out.
bool g_ending = false;

ProgramEndHandler& EndHandler() {
    static ProgramEndHandler handler;
    return handler;
}

void ProgramEnds() {
    if (!Loaded().empty() || !CountedDialogs().empty())
        return;
    if (const ProgramEndHandler& handler = EndHandler()) {
        handler();
    } else if (QCoreApplication::instance() != nullptr) {
        // Queued, so that the event loop ends even when the last form goes before it has started.
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    }
}

}  // namespace

Form::Form(Qt::WindowFlags flags) : QWidget(nullptr, flags) {
    setAttribute(Qt::WA_DeleteOnClose);
    Loaded().push_back(this);
}

Form::~Form() {
    // A form destroyed without being closed still leaves the set of loaded forms.
    MarkUnloaded();
}

void Form::Unload() {
    if (unloaded_)
        return;
    if (!close()) {
        // A form that refuses to close is still unloaded when the program asks for it.
        MarkUnloaded();
        hide();
        deleteLater();
    }
}

void Form::closeEvent(QCloseEvent* event) {
    event->accept();
    MarkUnloaded();
}

void Form::MarkUnloaded() {
    if (unloaded_)
        return;
    unloaded_ = true;
    // The unload step runs while the form still counts, so a form whose closing opens another
    // page does not end the program on its way out.
    if (!g_ending)
        Unloading();
    auto& forms = Loaded();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    if (forms.empty())
        ProgramEnds();
}

void Form::SetDefaultButton(QPushButton* button) {
    if (defaultButton_)
        defaultButton_->removeEventFilter(this);
    defaultButton_ = button;
    if (button != nullptr)
        button->installEventFilter(this);
}

void Form::TakesFocusOnlyFromUser(QPushButton* button) {
    userFocusOnly_.emplace_back(button);
}

bool Form::TakesFocusByItself(const QWidget& control) const {
    if (control.window() != this || (control.focusPolicy() & Qt::TabFocus) == 0 ||
        !control.isEnabled() || !control.isVisibleTo(this) || control.focusProxy() != nullptr) {
        return false;
    }
    return std::none_of(userFocusOnly_.begin(), userFocusOnly_.end(),
                        [&](const QPointer<QPushButton>& b) { return b == &control; });
}

void Form::GiveFocusByItself(Qt::FocusReason reason) {
    for (QWidget* w = nextInFocusChain(); w != nullptr && w != this; w = w->nextInFocusChain()) {
        if (TakesFocusByItself(*w)) {
            w->setFocus(reason);
            return;
        }
    }
    setFocus(reason);
}

bool Form::FocusIsOnNoControl() const {
    const QWidget* focus = focusWidget();
    return focus == nullptr || focus == this;
}

bool Form::event(QEvent* event) {
    // Sent before the window system's activation gives the focus to the first control in the tab
    // order, which may be Cancel: the form chooses first.
    if (event->type() == QEvent::WindowActivate && FocusIsOnNoControl())
        GiveFocusByItself(Qt::ActiveWindowFocusReason);
    return QWidget::event(event);
}

bool Form::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::EnabledChange && watched == defaultButton_ &&
        defaultButton_->isEnabled() && isVisible() && FocusIsOnNoControl()) {
        GiveFocusByItself(Qt::OtherFocusReason);
    }
    return QWidget::eventFilter(watched, event);
}

bool Form::focusNextPrevChild(bool next) {
    // Asked both for the user's Tab and when the control that has the focus is disabled or
    // hidden; only the first is the user's choice.
    const QWidget* focus = focusWidget();
    if (focus != nullptr && focus != this && (!focus->isEnabled() || !focus->isVisibleTo(this))) {
        GiveFocusByItself(Qt::OtherFocusReason);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void Form::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (centred_)
        return;
    centred_ = true;
    if (const QScreen* screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

bool PressForEnter(QWidget& window, QPushButton* defaultButton, QKeyEvent& event) {
    if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter)
        return false;
    // A modifier other than the keypad's makes it another key.
    if ((event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    event.accept();
    QPushButton* pressed = qobject_cast<QPushButton*>(window.focusWidget());
    if (pressed == nullptr)
        pressed = defaultButton;
    if (pressed != nullptr && pressed->isEnabled() && pressed->isVisible())
        pressed->click();
    return true;
}

void Form::keyPressEvent(QKeyEvent* event) {
    if (!PressForEnter(*this, defaultButton_, *event))
        QWidget::keyPressEvent(event);
}

Dialog::Dialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

void Dialog::CountAsProgramWindow() {
    auto& dialogs = CountedDialogs();
    if (std::find(dialogs.begin(), dialogs.end(), this) != dialogs.end())
        return;
    dialogs.push_back(this);
    // Closed by any of its buttons or its close box, or destroyed without closing.
    auto closed = [dialog = this] {
        auto& open = CountedDialogs();
        const auto at = std::find(open.begin(), open.end(), dialog);
        if (at == open.end())
            return;
        open.erase(at);
        ProgramEnds();
    };
    connect(this, &QDialog::finished, closed);
    connect(this, &QObject::destroyed, closed);
}

void Dialog::keyPressEvent(QKeyEvent* event) {
    // Escape and the rest keep the dialog's own meaning.
    if (!PressForEnter(*this, defaultButton_, *event))
        QDialog::keyPressEvent(event);
}

std::vector<Form*> Form::LoadedForms() {
    return Loaded();
}

void Form::EndProgram() {
    // Closing the last window ends the program; with none open it ends here.
    const std::vector<Form*> forms = Loaded();
    std::vector<QPointer<Dialog>> dialogs;
    for (Dialog* dialog : CountedDialogs())
        dialogs.emplace_back(dialog);
    if (forms.empty() && dialogs.empty()) {
        ProgramEnds();
        return;
    }
    g_ending = true;
    for (const QPointer<Dialog>& dialog : dialogs) {
        if (dialog)
            dialog->reject();
    }
    for (Form* form : forms)
        form->Unload();
    g_ending = false;
}

ProgramEndHandler SetProgramEndHandler(ProgramEndHandler handler) {
    return std::exchange(EndHandler(), std::move(handler));
}

void SetUpWindowProgram(QApplication& app) {
    // Qt ends the program by its own rule only when the last visible window closes; ours is the
    // last loaded form, which also covers a page switch that closes before it shows.
    app.setQuitOnLastWindowClosed(false);
    QFont font(QStringLiteral("Nimbus Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    app.setFont(font);
}
