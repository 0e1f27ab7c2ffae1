#pragma once
// Shortcut (.lnk) files in the published Shell Link binary format: a description, a target path
// and a working folder, the properties the installer sets; everything else keeps the shell's
// defaults (normal window, no arguments, no icon, no hot key).
#include <string>
#include <vector>

#include "platform/error.h"

namespace platform {

// Writes the shortcut file `linkPath` exactly as named (an existing one is replaced).
// `target` and `workingFolder` are stored as the Windows paths given. `within` bounds the links on
// the way to the file as for CopyFile (platform/files.h). Errors: 76 the folder is missing, 70 the
// file is read-only or a link out of every `within` folder, 5 a text too long for the format.
Error SaveShortcut(const std::string& linkPath, const std::string& description,
                   const std::string& target, const std::string& workingFolder,
                   const std::vector<std::string>& within = {});

}  // namespace platform
