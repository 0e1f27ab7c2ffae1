#include "common/m_globals.h"

#include <array>

#include "platform/paths.h"
#include "platform/profile_string.h"

std::string ReadIniValue(const std::string& section, const std::string& key,
                         const std::string& defaultValue, const std::string& file) {
    std::array<char, 255> buffer{};
    const std::size_t copied =
        platform::GetPrivateProfileString(section, key, "", buffer.data(), buffer.size(), file);
    if (copied != 0)
        return std::string(buffer.data());
    if (!defaultValue.empty())
        WriteIniValue(section, key, defaultValue, file);
    return defaultValue;
}

bool WriteIniValue(const std::string& section, const std::string& key, const std::string& value,
                   const std::string& file) {
    // The settings file holds the database password: the web server's group reads it, no other
    // user does.
    return platform::WritePrivateProfileString(section, key, value, file,
                                               platform::FileAccess::OwnerAndGroup);
}

namespace {

// Reads a folder through a 255-character buffer: a folder that does not fit leaves the buffer
// as it was, full of NULs, and so gives the empty text.
template <typename Query>
std::string FolderThroughBuffer(Query query) {
    std::array<char, 255> buffer{};
    query(buffer.data(), static_cast<unsigned long>(buffer.size()));
    return std::string(buffer.data());
}

}  // namespace

std::string GetSystemDir() {
    return FolderThroughBuffer(
        [](char* b, unsigned long n) { platform::GetSystemDirectory(b, n); });
}

std::string GetWindowsDir() {
    return FolderThroughBuffer(
        [](char* b, unsigned long n) { platform::GetWindowsDirectory(b, n); });
}

std::string ReadRegString(platform::HKEY root, const std::string& keyPath,
                          const std::string& valueName, const std::string& defaultValue) {
    std::string result = defaultValue;
    platform::HKEY key = nullptr;
    platform::RegOpenKeyEx(root, keyPath, &key);  // a failed open shows in the query below
    unsigned long type = platform::REG_NONE;
    unsigned long size = 0;
    if (platform::RegQueryValueEx(key, valueName, &type, nullptr, &size) !=
        platform::ERROR_SUCCESS) {
        result.assign(1, '0');
    } else if (type == platform::REG_SZ) {
        std::string buffer(size, ' ');
        platform::RegQueryValueEx(key, valueName, &type,
                                  reinterpret_cast<unsigned char*>(buffer.data()), &size);
        result = buffer.substr(0, buffer.find('\0'));
    }
    platform::RegCloseKey(key);
    return result;
}
