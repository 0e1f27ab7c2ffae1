#pragma once
// What the configuration editor's pages share: the path of the site settings file, and the
// reading of a whole section of an INI file.
#include <string>

// The full path of system.conf, located each time the System page opens; every page and dialog
// reads and writes that file.
extern std::string SystemConfPath;

// The lines of `section` of the INI file `file` as the profile functions give them (as a rule
// key, "=" and value), joined by single NULs, read through a 32767-character buffer; the empty
// text for a missing section or file.
std::string ReadIniSection(const std::string& section, const std::string& file);
