/*
 * Function-local statics hold the shared state and the command line, created on first use and kept
 * until exit.
 */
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

void SetCommandLine(const std::string& text) {
    CommandText() = text;
}

const std::string& CommandLine() {
    return CommandText();
}
