#pragma once
// The database account that the plug-ins read from qmconfig.cfg: the file holds it as words
// separated by white space, so a login or password with a blank (or a tab) in it would come back
// split, and every plug-in action would fail to connect.
#include <string>

inline bool FitsPluginSettings(const std::string& login, const std::string& password) {
    return login.find_first_of(" \t") == std::string::npos &&
           password.find_first_of(" \t") == std::string::npos;
}

// What a page says when it refuses such an account.
inline constexpr const char* kBlankInAccount =
    "The plug-in settings file qmconfig.cfg cannot hold a blank in the MySQL login or password. "
    "Please enter them without blanks.";
