#pragma once
// Blanks (the space character, not other white space) around a typed text; a tab stays part
// of the text.
#include <string>

inline std::string TrimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}
