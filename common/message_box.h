#pragma once
// Every message box of the system goes through here, so a test can see each message and answer
// it without a window blocking. The window programs install a handler that shows a real box.
#include <functional>
#include <string>

enum class MessageIcon { None, Critical, Exclamation, Information };

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    MessageIcon icon = MessageIcon::None;
};

using MessageBoxHandler = std::function<void(const MessageBoxRequest&)>;

// Shows an OK-only message box through the current handler.
void ShowMessage(const std::string& text, const std::string& caption,
                 MessageIcon icon = MessageIcon::None);

// Replaces the handler; returns the one it replaced. Without a handler, messages go to stderr.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
