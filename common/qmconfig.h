#pragma once
// qmconfig.cfg tells the streaming-server plug-ins which database and account to use: one line of
// four words separated by single blanks (host, database, user, password), no line end. An empty
// password is nothing after the blank that follows the user.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/error.h"

// The longest word the readers take, in bytes of the code page: each keeps a word in 300 bytes,
// the last for its terminating zero.
inline constexpr std::size_t kQmConfigWordMax = 299;

// The line for the local database "realmedia" and the given account, as typed.
std::string QmConfigLine(const std::string& user, const std::string& password);

// Creates `file` (a Windows path; an existing file is replaced, whole) holding exactly that line.
// The other users lose their read and write bits; a copy in the system folder, which no program
// reads, loses its group's too. `within` bounds the links on the way as for
// platform::WriteTextFile.
platform::Error WriteQmConfig(const std::string& file, const std::string& user,
                              const std::string& password,
                              const std::vector<std::string>& within = {});
