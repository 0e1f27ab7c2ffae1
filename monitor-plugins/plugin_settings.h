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

// Reads the first four words of the file; any run of blanks, tabs or line ends separates words.
// Nothing when the file cannot be read or holds no such four words: fewer than three, a word over
// 299 bytes, or three words with nothing after the third (the password may be missing only after
// the white space that follows the user). No more of the file is read than four words can take.
std::optional<PluginSettings> ReadPluginSettings(
    const std::filesystem::path& file = kSettingsFileName);

}  // namespace monitor
