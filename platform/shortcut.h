#pragma once
// Shortcut (.lnk) files in the published Shell Link binary format: a description, a target path
// and a working folder, the properties the installer sets; everything else keeps the shell's
// defaults (normal window, no arguments, no icon, no hot key).
#include <string>

#include "platform/error.h"

namespace platform {

// Writes the shortcut file `linkPath` exactly as named (an existing one is replaced).
// `target` and `workingFolder` are stored as the Windows paths given. Errors: 76 the folder
// is missing, 70 the file is read-only, 5 a text too long for the format.
Error SaveShortcut(const std::string& linkPath, const std::string& description,
                   const std::string& target, const std::string& workingFolder);

}  // namespace platform
