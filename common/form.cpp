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

// Set while EndProgram unloads every form: ending the program runs no form's unload step, so
// nothing new opens on the way out.
bool g_ending = false;

ProgramEndHandler& EndHandler() {
    static ProgramEndHandler handler;
    return handler;
}

void ProgramEnds() {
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

void Dialog::keyPressEvent(QKeyEvent* event) {
    // Escape and the rest keep the dialog's own meaning.
    if (!PressForEnter(*this, defaultButton_, *event))
        QDialog::keyPressEvent(event);
}

std::vector<Form*> Form::LoadedForms() {
    return Loaded();
}

void Form::EndProgram() {
    // Unloading the last form ends the program; with none loaded it ends here.
    const std::vector<Form*> forms = Loaded();
    if (forms.empty()) {
        ProgramEnds();
        return;
    }
    g_ending = true;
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
