#pragma once
// The routines shared by the installer and the configuration editor.
#include <string>

#include "platform/registry.h"

// The value of `key` in `section` of the INI file `file`, read through a 255-character buffer
// (so at most 254 characters). A missing or empty value gives `defaultValue`, which is first
// written into the file when it is not empty.
std::string ReadIniValue(const std::string& section, const std::string& key,
                         const std::string& defaultValue, const std::string& file);

// Sets `key` in `section` of `file`; true when the write was done. The file is written whole and,
// since the system's settings file holds the database password, without the other users' read
// and write bits.
bool WriteIniValue(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& file);

// The Windows system folder and the Windows folder, without a final "\"; empty when the folder's
// path has 255 characters or more.
std::string GetSystemDir();
std::string GetWindowsDir();

// The string value `valueName` of the key `root`\`keyPath`: "0" when it cannot be read (no such
// key or value), `defaultValue` when it is not a string, else its text up to its first NUL.
std::string ReadRegString(platform::HKEY root, const std::string& keyPath,
                          const std::string& valueName, const std::string& defaultValue = "");
