/*
 * Stores per-program strings in the current user's hive under a key path built from application
 * and section. GetSetting opens that key and queries the value twice: once for its type and size,
 * then into a buffer of that size. SaveSetting checks the names, then calls RegSetString, which
 * creates any keys that are missing.
 */
#include "platform/settings.h"

#include <errno.h>

#include "platform/registry.h"

namespace platform {

std::string SettingsKeyPath(const std::string& application, const std::string& section) {
    return "Software\\VB and VBA Program Settings\\" + application + "\\" + section;
}

std::string GetSetting(const std::string& application, const std::string& section,
                       const std::string& key, const std::string& defaultValue) {
    // A key that is missing or cannot be opened gives the default, and nothing needs closing.
    HKEY handle = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, SettingsKeyPath(application, section), &handle) !=
        ERROR_SUCCESS) {
        return defaultValue;
    }
    unsigned long type = REG_NONE;
    unsigned long size = 0;
    std::string value = defaultValue;
    // A value that is not REG_SZ, or that cannot be read, leaves the default in place.
    if (RegQueryValueEx(handle, key, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
        std::string buffer(size, '\0');
        if (RegQueryValueEx(handle, key, &type, reinterpret_cast<unsigned char*>(buffer.data()),
                            &size) == ERROR_SUCCESS) {
            // Cuts at the first NUL, which drops the NUL that RegSetString stores with each
            // string.
            value = buffer.substr(0, buffer.find('\0'));
        }
    }
    RegCloseKey(handle);
    return value;
}

Error SaveSetting(const std::string& application, const std::string& section,
                  const std::string& key, const std::string& value) {
    if (application.empty() || section.empty() || key.empty() ||
        application.find('\\') != std::string::npos || section.find('\\') != std::string::npos) {
        // The error carries the running program's short name, as glibc provides it.
        return MakeError(kInvalidArgument, program_invocation_short_name);
    }
    if (RegSetString(HKEY_CURRENT_USER, SettingsKeyPath(application, section), key, value) !=
        ERROR_SUCCESS) {
        return MakeError(kPermissionDenied, program_invocation_short_name);
    }
    return {};
}

}  // namespace platform
