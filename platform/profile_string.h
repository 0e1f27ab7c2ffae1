#pragma once
// The profile-string (INI file) functions with the behaviour that Windows gives them:
// section and key names match without regard to case, blanks around names and values are not
// part of them, lines starting with ";" are comments, and a write changes one line and keeps
// every other line, with its text, place and line end, as it was.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/whole_file.h"

namespace platform {

// Copies the value of `key` in `section` of `file` into `buffer` (at most size - 1 characters,
// NUL-terminated) and returns the number of characters copied. A missing file, section or key
// copies `defaultValue` instead.
std::size_t GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, char* buffer, std::size_t size,
                                    const std::string& file);

// Sets `key` in `section` of `file`: replaces the value of the key's line, or adds the line at
// the end of the section, or adds the section at the end of the file (creating the file). The
// file is written whole (platform/whole_file.h) with the access that `access` leaves. False, and
// nothing written, when the file cannot be written (a missing folder, a read-only file, a full
// disk) or when the section, key or value holds a carriage return or a line feed.
bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& file,
                               FileAccess access = FileAccess::AsBefore);

// Copies the lines of `section` into `buffer`, each ended by a NUL and the last followed by a
// second NUL, as far as they fit; returns the number of characters copied without the final NUL.
std::size_t GetPrivateProfileSection(const std::string& section, char* buffer, std::size_t size,
                                     const std::string& file);

// True when `value`, written into a profile file, would be read back without its first and last
// character: it begins and ends with the same quote (" or ') and is at least two characters long.
bool ReadsBackUnquoted(std::string_view value);

}  // namespace platform
