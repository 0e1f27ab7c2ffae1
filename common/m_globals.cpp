#include "common/m_globals.h"

#include <array>

#include "platform/profile_string.h"

std::string ReadIniValue(const std::string& section, const std::string& key,
                         const std::string& defaultValue, const std::string& file) {
    std::array<char, 255> buffer{};
    const std::size_t copied =
        platform::GetPrivateProfileString(section, key, "", buffer.data(), buffer.size(), file);
    if (copied != 0) return std::string(buffer.data());
    if (!defaultValue.empty()) WriteIniValue(section, key, defaultValue, file);
    return defaultValue;
}

bool WriteIniValue(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& file) {
    return platform::WritePrivateProfileString(section, key, value, file);
}
