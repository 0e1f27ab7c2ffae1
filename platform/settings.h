#pragma once
// The per-user program-settings store: strings addressed by application, section and key, kept
// in the current user's registry hive, so every program of one user on one machine sees the
// same values.
#include <string>

#include "platform/error.h"

namespace platform {

// The key of the current user's hive under which an application's settings live.
std::string SettingsKeyPath(const std::string& application, const std::string& section);

// The stored value, or `defaultValue` when there is none.
std::string GetSetting(const std::string& application, const std::string& section,
                       const std::string& key, const std::string& defaultValue = "");

// Stores `value`, replacing an earlier one. Empty application, section or key names are refused
// (error 5).
Error SaveSetting(const std::string& application, const std::string& section,
                  const std::string& key, const std::string& value);

}  // namespace platform
