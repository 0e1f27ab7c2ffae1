#pragma once
// The window foundation of the window programs: a form is one window, loaded (created, its load
// step run), shown and unloaded (closed). The program ends when its last loaded form is unloaded
// and no dialog that counts as a window of the program is open.
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <vector>

class QApplication;

class Form : public QWidget {
public:
    explicit Form(Qt::WindowFlags flags = {});
    ~Form() override;

    // The form's load step: runs once, after the form is built and before anyone sets its boxes.
    virtual void Load() {}

    // Closes the form and discards it (with everything typed on it); the program ends when no
    // window of it is left.
    void Unload();
    bool IsUnloaded() const { return unloaded_; }

    // The button that the Enter key presses when no command button has the focus. When it
    // becomes enabled while no control of the form has the focus, it takes it, as the first
    // control that may.
    void SetDefaultButton(QPushButton* button);
    QPushButton* DefaultButton() const { return defaultButton_; }

    // A button that takes the focus only from the user (a click, Tab, its access key), never
    // from the form by itself: Cancel and Back, which undo or throw away the page's work without
    // asking, so that Enter presses them only when the user chose them.
    void TakesFocusOnlyFromUser(QPushButton* button);

    // Every form that is loaded and not yet unloaded, oldest first.
    static std::vector<Form*> LoadedForms();

    // Closes every counted dialog as cancelled and unloads every loaded form at once, without
    // their unload steps; the program ends.
    static void EndProgram();

protected:
    // Runs while the form is unloaded, however it is closed (button, close box), but not when
    // the program is ended at once.
    virtual void Unloading() {}

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void MarkUnloaded();
    // Puts the focus where the form puts it by itself: on the first control in the tab order
    // that may take it and is not the user's alone to give; with none, the form keeps the focus
    // itself, so that Enter presses the default button or nothing.
    void GiveFocusByItself(Qt::FocusReason reason);
    bool TakesFocusByItself(const QWidget& control) const;
    // True while no control of the form holds the focus (it has none, or the form keeps it).
    bool FocusIsOnNoControl() const;

    bool unloaded_ = false;
    bool centred_ = false;
    QPointer<QPushButton> defaultButton_;
    std::vector<QPointer<QPushButton>> userFocusOnly_;
};

// A dialog window (the folder picker, the add dialogs) with the forms' Enter key.
class Dialog : public QDialog {
public:
    explicit Dialog(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // The button that the Enter key presses when no command button has the focus; none by
    // default.
    void SetDefaultButton(QPushButton* button) { defaultButton_ = button; }

    // Makes this dialog a window of the program while it is open, for a modeless dialog that can
    // outlive the page it was opened from: the program does not end while it is open, and ends
    // when it closes as the last window.
    void CountAsProgramWindow();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<QPushButton> defaultButton_;
};

// The Enter key of every window, as on Windows: a command button that has the focus takes it
// itself; anywhere else (a box, a check box, a list) it presses `defaultButton` when that is
// enabled and visible. True when `event` is Enter, which it then uses up.
bool PressForEnter(QWidget& window, QPushButton* defaultButton, QKeyEvent& event);

// What happens when the last window of the program (form or counted dialog) closes. By default the
// application's event loop ends; tests record it instead. Returns the handler it replaced.
using ProgramEndHandler = std::function<void()>;
ProgramEndHandler SetProgramEndHandler(ProgramEndHandler handler);

enum class SwitchOrder {
    ShowThenClose,  // the next page is shown, then the current one is closed
    CloseThenShow,  // the current page is closed before the next one is shown
};

// The page switch: loads `Next` (its load step runs), lets `setBoxes` fill some of its boxes,
// shows it and unloads `current` (which may be null). Returns the page now open. A page that
// unloads itself in its load step is never shown: `current` is still unloaded and the result is
// null.
template <class Next>
Next* SwitchTo(Form* current, const std::function<void(Next&)>& setBoxes = {},
               SwitchOrder order = SwitchOrder::ShowThenClose) {
    auto* next = new Next();
    next->Load();
    const bool opened = !next->IsUnloaded();
    if (opened && setBoxes)
        setBoxes(*next);
    if (order == SwitchOrder::CloseThenShow && current)
        current->Unload();
    if (opened)
        next->show();
    if (order == SwitchOrder::ShowThenClose && current)
        current->Unload();
    return opened ? next : nullptr;
}

template <class Next>
Next* SwitchTo(Form* current, SwitchOrder order) {
    return SwitchTo<Next>(current, {}, order);
}

// Sets up a window program: the program ends by the rule above (not when Qt sees no visible
// window), and the application font is the 8-point sans-serif face the twip layouts were drawn for.
void SetUpWindowProgram(QApplication& app);
