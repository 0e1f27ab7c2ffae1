#pragma once
// Every modal dialog of the window programs is shown through here, so a test can drive the dialog
// (choose, click OK or Cancel) instead of a nested event loop waiting for a user.
#include <functional>

class QDialog;

using ModalDialogHandler = std::function<void(QDialog&)>;

// Shows `dialog` modally and returns when it has closed.
void ShowModal(QDialog& dialog);

// Replaces the handler; returns the one it replaced. Without a handler the dialog runs its own
// modal event loop.
ModalDialogHandler SetModalDialogHandler(ModalDialogHandler handler);
