#pragma once
// The MySQL account that the installer's Step 3 and the editor's System page take: it goes into
// the plug-ins' qmconfig.cfg and into system.conf, and each must give it back as typed.
// qmconfig.cfg holds words separated by white space, at most 299 bytes each, and no empty login
// (the client library would connect with an empty one as the operating-system user, and the
// plug-ins would take the password for the login); system.conf gives back a value that begins
// and ends with the same quote without its quotes.
#include <string>

#include "common/qmconfig.h"
#include "platform/profile_string.h"

// What a page says when it refuses such an account.
inline constexpr const char* kEmptyLogin =
    "The plug-in settings file qmconfig.cfg cannot hold an empty MySQL login. Please enter a "
    "login name.";
inline constexpr const char* kBlankInAccount =
    "The plug-in settings file qmconfig.cfg cannot hold a blank in the MySQL login or password. "
    "Please enter them without blanks.";
inline constexpr const char* kLongAccount =
    "The plug-in settings file qmconfig.cfg cannot hold a MySQL login or password longer than "
    "299 characters. Please enter a shorter one.";
inline constexpr const char* kQuotedAccount =
    "A MySQL login or password that begins and ends with the same quote would be read back from "
    "system.conf without its quotes. Please enter it without them.";

// Why the account (8-bit text in the code page, as typed) is refused, or nullptr when the files
// can hold it.
inline const char* AccountRefusal(const std::string& login, const std::string& password) {
    if (login.empty())
        return kEmptyLogin;
    for (const std::string* word : {&login, &password}) {
        if (word->find_first_of(" \t") != std::string::npos)
            return kBlankInAccount;
        if (word->size() > kQmConfigWordMax)
            return kLongAccount;
        if (platform::ReadsBackUnquoted(*word))
            return kQuotedAccount;
    }
    return nullptr;
}
