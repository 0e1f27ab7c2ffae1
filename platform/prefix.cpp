/*
 * Picks the machine's prefix folder: ORVANE_PREFIX made absolute and normalized, or else
 * ".orvane-machine" in the home folder.
 */
#include "platform/prefix.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {
namespace {

namespace fs = std::filesystem;

// HOME when set and not empty, then the user's password entry, then the temporary folder.
fs::path HomeDir() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr)
        return pw->pw_dir;
    return fs::temp_directory_path();
}

}  // namespace

fs::path PrefixDir() {
    if (const char* p = std::getenv("ORVANE_PREFIX"); p != nullptr && *p != '\0') {
        return fs::absolute(p).lexically_normal();
    }
    return HomeDir() / ".orvane-machine";
}

}  // namespace platform
