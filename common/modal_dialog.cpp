/*
 * Shows modal dialogs through one replaceable handler kept in a function-local static; with none
 * set, the dialog runs its own exec loop.
 */
#include "common/modal_dialog.h"

#include <QDialog>
#include <utility>

namespace {
ModalDialogHandler& CurrentHandler() {
    static ModalDialogHandler handler;
    return handler;
}
}  // namespace

void ShowModal(QDialog& dialog) {
    if (const ModalDialogHandler& handler = CurrentHandler()) {
        handler(dialog);
    } else {
        dialog.exec();
    }
}

ModalDialogHandler SetModalDialogHandler(ModalDialogHandler handler) {
    return std::exchange(CurrentHandler(), std::move(handler));
}
