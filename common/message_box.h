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

// The program's title, the caption of its plain message boxes ("install", "config", ...).
void SetProgramTitle(const std::string& title);
const std::string& ProgramTitle();

// Shows a plain OK-only box without icon, captioned with the program's title.
void ShowMessage(const std::string& text);

// Replaces the handler; returns the one it replaced. Without a handler, messages go to stderr.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
