#pragma once
// The plug-ins' database settings file: one line of four words, host, database, user and
// password, read afresh before every database action.
#include <filesystem>
#include <optional>
#include <string>

namespace monitor {

inline constexpr const char* kSettingsFileName = "qmconfig.cfg";

struct PluginSettings {
    std::string host;
    std::string database;
    std::string user;
    std::string password;
};

// Reads the first four words of the file; any run of blanks, tabs or line ends separates words,
// and a word the file does not hold stays empty (a file that ends after the user gives an empty
// password). Words are kept whole, whatever their length. Nothing when the file cannot be read.
std::optional<PluginSettings> ReadPluginSettings(
    const std::filesystem::path& file = kSettingsFileName);

}  // namespace monitor
