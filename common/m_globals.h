#pragma once
// The routines shared by the installer and the configuration editor.
#include <string>

// The value of `key` in `section` of the INI file `file`, read through a 255-character buffer
// (so at most 254 characters). A missing or empty value gives `defaultValue`, which is first
// written into the file when it is not empty.
std::string ReadIniValue(const std::string& section, const std::string& key,
                         const std::string& defaultValue, const std::string& file);

// Sets `key` in `section` of `file`; true when the write was done.
bool WriteIniValue(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& file);
