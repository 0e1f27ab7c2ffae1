#include "installer/globals.h"

namespace {
std::string& CommandText() {
    static std::string text;
    return text;
}
}  // namespace

InstallerGlobals& Globals() {
    static InstallerGlobals globals;
    return globals;
}

void SetCommandLine(int argc, const char* const* argv) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            text += ' ';
        text += argv[i];
    }
    CommandText() = text;
}

void SetCommandLine(const std::string& text) {
    CommandText() = text;
}

const std::string& CommandLine() {
    return CommandText();
}
