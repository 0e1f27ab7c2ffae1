#pragma once
// The plug-ins' database settings file: one line of four words, host, database, user and
// password, read afresh before every database action.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace monitor {

inline constexpr const char* kSettingsFileName = "qmconfig.cfg";

// The most of a settings file that is read: far more than any settings file holds (four words of
// at most 299 bytes), so only a file that is no settings file reaches it.
inline constexpr std::size_t kSettingsReadLimit = 1 << 20;

struct PluginSettings {
    std::string host;
    std::string database;
    std::string user;
    std::string password;
};

// Why a settings file gave no settings.
enum class SettingsProblem {
    kNone,
    kCannotRead,   // missing, unreadable, or not a regular file (a pipe, a device, a folder)
    kNoUser,       // the line written for an empty user name: its last word is the password
    kWordTooLong,  // a word of more than 299 bytes, which no word of the settings can hold
    kTooLong,      // the words do not end within kSettingsReadLimit bytes
};

struct SettingsRead {
    std::optional<PluginSettings> settings;
    SettingsProblem problem = SettingsProblem::kNone;
};

// Reads the first four words of the file, in the order host, database, user, password. Any run
// of blanks, tabs or line ends separates words, and white space before the first word is skipped;
// a word the file does not hold stays empty, so a file that ends after the user, with or without
// a blank behind it, gives an empty password. What follows the fourth word is not read.
//
// The one form that is not taken at its word is the line the installer and the editor write for
// an empty user name, "HOST DATABASE  PASSWORD" (one blank, then two, then the last word): read
// so, the password would be taken for the user and written out with the settings.
SettingsRead ReadPluginSettings(const std::filesystem::path& file = kSettingsFileName);

// The line on standard error that says why no settings were read; it names no word of the file.
std::string SettingsProblemLine(SettingsProblem problem);

}  // namespace monitor
