/*
 * Routes every message through one handler kept in a function-local static, beside the program's
 * title; the one-argument ShowMessage uses that title as caption and no icon.
 */
#include "common/message_box.h"

#include <cstdio>
#include <utility>

namespace {
MessageBoxHandler& CurrentHandler() {
    static MessageBoxHandler handler;
    return handler;
}

std::string& Title() {
    static std::string title;
    return title;
}
}  // namespace

void SetProgramTitle(const std::string& title) {
    Title() = title;
}

const std::string& ProgramTitle() {
    return Title();
}

void ShowMessage(const std::string& text) {
    ShowMessage(text, Title(), MessageIcon::None);
}

void ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon) {
    if (const MessageBoxHandler& handler = CurrentHandler()) {
        handler({text, caption, icon});
    } else {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    }
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    // Swaps in the new handler and hands back the old one, so a caller can put it back later.
    return std::exchange(CurrentHandler(), std::move(handler));
}
