#include "config-editor/config_globals.h"

#include <vector>

#include "platform/profile_string.h"

std::string SystemConfPath;

std::string ReadIniSection(const std::string& section, const std::string& file) {
    std::vector<char> buffer(32767, '\0');
    platform::GetPrivateProfileSection(section, buffer.data(), buffer.size(), file);
    // The lines end at the first pair of NULs; the buffer's last character is always NUL.
    std::size_t end = 0;
    while (end + 1 < buffer.size() && !(buffer[end] == '\0' && buffer[end + 1] == '\0'))
        ++end;
    if (end == 0 && buffer[0] == '\0')
        return {};
    return std::string(buffer.data(), end);
}
