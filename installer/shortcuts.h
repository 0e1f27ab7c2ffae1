#pragma once
// The Start-menu entries the installer makes: Internet shortcuts (.url, plain text written here)
// and shortcuts (.lnk, saved by the platform).
#include <string>
#include <vector>

#include "platform/error.h"

// Saves a shortcut with this description, target and working folder. A path whose last four
// characters are neither ".lnk" nor ".url" (in any case) gets ".lnk" appended. `within` bounds
// the links on the way to the file, as for platform::CopyFile.
platform::Error CreateShortcut(const std::string& path, const std::string& description,
                               const std::string& target, const std::string& workingFolder,
                               const std::vector<std::string>& within = {});

// Writes an Internet shortcut: "[Internetshortcut]" and "URL=" + url, each line ending in CR LF.
platform::Error WriteUrlShortcut(const std::string& path, const std::string& url,
                                 const std::vector<std::string>& within = {});
