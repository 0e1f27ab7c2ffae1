#pragma once
// Starting a Windows command line without waiting for it. The line is split as Windows splits
// it; the program is looked up in the current folder, then in the machine's System32, then on
// the host's PATH, by its name as given and with ".exe" added or taken away. The started
// program inherits the current folder and the environment (so also the machine prefix).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"

namespace platform {

// How the started program's window should show. On this platform it is a hint only.
enum class WindowStyle {
    Hide = 0,
    NormalFocus = 1,
    MinimizedFocus = 2,
    MaximizedFocus = 3,
    NormalNoFocus = 4,
    MinimizedNoFocus = 6,
    Normal = NormalFocus,
    Minimized = MinimizedFocus,
};

// Starts `commandLine` and returns at once; `*processId` gets the new process's id.
// Errors: 5 an empty line, 53 the program cannot be found, 70 it cannot be run (not executable).
Error StartCommand(const std::string& commandLine, WindowStyle style = WindowStyle::NormalFocus,
                   long* processId = nullptr);

// The words of a Windows command line: blanks separate, double quotes group, and backslashes
// count before a quote as in the platform's own splitting. The program name (first word) ends
// at the next blank or at its closing quote, with backslashes taken as they stand.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// The host file that a program name names, found as StartCommand finds it.
std::optional<std::filesystem::path> FindProgram(const std::string& program);

// The arguments part of this program's command line: for a program started by StartCommand,
// the text of its command line after the program's name and the blank that follows it,
// unchanged (not split, no quotes removed); otherwise `argv` after the name joined by blanks.
std::string CommandArguments(int argc, char** argv);

}  // namespace platform
