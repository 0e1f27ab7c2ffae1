#pragma once
// Runs a window program's forms offscreen inside a test: every message box is recorded (and
// answered at once), modal dialogs are handed to the test, and the program's end is recorded
// instead of ending the test run. Forms left open are unloaded when the harness goes.
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTest>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/file_dialog.h"
#include "common/form.h"
#include "common/message_box.h"
#include "common/modal_dialog.h"

namespace testing_support {

class FormHarness {
public:
    explicit FormHarness(const std::string& programTitle) {
        SetProgramTitle(programTitle);
        previousMessages_ = SetMessageBoxHandler(
            [this](const MessageBoxRequest& request) { messages.push_back(request); });
        previousModal_ = SetModalDialogHandler([this](QDialog& dialog) {
            ++dialogsShown;
            if (dialogActions_.empty()) {
                dialog.reject();
                return;
            }
            auto action = std::move(dialogActions_.front());
            dialogActions_.pop_front();
            action(dialog);
        });
        previousEnd_ = SetProgramEndHandler([this] { ++programEnds; });
        previousFileOpen_ = SetFileOpenHandler([this](const FileOpenRequest& request) {
            fileOpenRequests.push_back(request);
            std::optional<std::string> answer;  // without an answer: cancelled
            if (!fileOpenAnswers_.empty()) {
                answer = std::move(fileOpenAnswers_.front());
                fileOpenAnswers_.pop_front();
            }
            return answer;
        });
    }
    ~FormHarness() {
        Form::EndProgram();
        QCoreApplication::processEvents();  // deletes the closed forms
        SetFileOpenHandler(previousFileOpen_);
        SetProgramEndHandler(previousEnd_);
        SetModalDialogHandler(previousModal_);
        SetMessageBoxHandler(previousMessages_);
    }
    FormHarness(const FormHarness&) = delete;
    FormHarness& operator=(const FormHarness&) = delete;

    // What the next modal dialog is to do while it is shown (without an action it is cancelled).
    void OnNextDialog(std::function<void(QDialog&)> action) {
        dialogActions_.push_back(std::move(action));
    }

    // What the next file-open dialog answers: the chosen file's Windows path, or nothing for
    // cancel (also the answer when none is queued).
    void OnNextFileOpen(std::optional<std::string> answer) {
        fileOpenAnswers_.push_back(std::move(answer));
    }

    // The one loaded form of type T, or null.
    template <class T>
    T* Find() const {
        for (Form* form : Form::LoadedForms()) {
            if (auto* typed = dynamic_cast<T*>(form))
                return typed;
        }
        return nullptr;
    }

    std::size_t LoadedCount() const { return Form::LoadedForms().size(); }

    // Lets the event loop run for `ms` milliseconds, so armed timers fire.
    static void Wait(int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        QCoreApplication::processEvents();
    }

    // Gives `control` the focus and presses Enter on it, as the user does.
    static void PressEnterOn(QWidget* control) {
        control->window()->activateWindow();
        control->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(control, Qt::Key_Return);
    }

    // Makes `window` the active window, as the window system does when it is shown or clicked,
    // and waits until it is. False when it did not become active.
    static bool Activate(QWidget* window) {
        window->activateWindow();
        return QTest::qWaitForWindowActive(window);
    }

    // The user goes to another window and comes back to `window`, which is deactivated and then
    // activated again.
    static bool ComeBackTo(QWidget* window) {
        QWidget elsewhere;
        elsewhere.setGeometry(0, 0, 50, 50);
        elsewhere.show();
        if (!Activate(&elsewhere))
            return false;
        elsewhere.hide();
        return Activate(window);
    }

    // A key typed into the active window `window`, delivered as the window system delivers it:
    // to the control that has the focus there, or to the window when none has.
    static void Type(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(window->windowHandle(), key, modifiers);
    }

    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const auto& m : messages)
            texts.push_back(m.text);
        return texts;
    }

    std::vector<MessageBoxRequest> messages;
    int programEnds = 0;
    int dialogsShown = 0;
    std::vector<FileOpenRequest> fileOpenRequests;

private:
    std::deque<std::optional<std::string>> fileOpenAnswers_;
    FileOpenHandler previousFileOpen_;
    std::deque<std::function<void(QDialog&)>> dialogActions_;
    MessageBoxHandler previousMessages_;
    ModalDialogHandler previousModal_;
    ProgramEndHandler previousEnd_;
};

}  // namespace testing_support

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>

namespace testing_support {

// The names of the labels and buttons of `window` whose caption does not fit inside the control,
// or whose control reaches outside the window: what a screenshot would show cut off.
inline std::vector<std::string> CutOffControls(const QWidget& window) {
    std::vector<std::string> cut;
    const QRect inner = window.rect();
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisibleTo(&window))
            continue;
        QString text;
        int room = w->width();
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            if (label->wordWrap() || label->text().isEmpty())
                continue;
            text = label->text();
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            text = button->text();
            if (text.isEmpty())
                continue;
            // Option buttons and check boxes give part of their width to the indicator.
            if (button->inherits("QRadioButton") || button->inherits("QCheckBox")) {
                room -= button->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                        button->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
            } else {
                room -= 4;  // the button's frame
            }
        } else {
            continue;
        }
        text.remove(QLatin1Char('&'));
        const QFontMetrics metrics(w->font());
        const QRect onWindow(w->mapTo(&window, QPoint(0, 0)), w->size());
        // Across, the whole advance must fit; down, the ink of the glyphs (a line's leading may
        // stick out of a short control without cutting anything).
        const bool textFits = metrics.horizontalAdvance(text) <= room &&
                              metrics.tightBoundingRect(text).height() <= w->height();
        const int textRight = onWindow.left() + std::min(room, metrics.horizontalAdvance(text));
        const bool inside = onWindow.top() >= 0 && onWindow.bottom() <= inner.bottom() &&
                            textRight <= inner.right() + 1;
        if (!textFits || !inside)
            cut.push_back(w->objectName().toStdString());
    }
    return cut;
}

}  // namespace testing_support
