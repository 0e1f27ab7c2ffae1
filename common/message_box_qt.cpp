/*
 * Installs a handler that shows each message as a modal, OK-only Qt box over the active window.
 */
#include "common/message_box_qt.h"

#include <QApplication>
#include <QMessageBox>

#include "common/code_page_qt.h"
#include "common/message_box.h"

namespace {
// Exclamation becomes Qt's Warning; None, or any value outside the enum, falls out of the switch
// and gives no icon.
QMessageBox::Icon ToQt(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Critical:
            return QMessageBox::Critical;
        case MessageIcon::Exclamation:
            return QMessageBox::Warning;
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}
}  // namespace

void UseQtMessageBoxes() {
    SetMessageBoxHandler([](const MessageBoxRequest& request) {
        // A message may quote 8-bit text, such as a line of a settings file.
        QMessageBox box(ToQt(request.icon), FromCodePage(request.caption),
                        FromCodePage(request.text), QMessageBox::Ok, QApplication::activeWindow());
        // Blocks in a nested event loop until the box is closed.
        box.exec();
    });
}
