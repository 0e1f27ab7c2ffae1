// Reading the plug-ins' settings file, and the path cut of requested texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "db_actions.h"
#include "plugin_settings.h"
#include "support/temp_dir.h"

namespace {

using monitor::PluginSettings;
using testing_support::TempDir;
using testing_support::WriteFile;

struct SettingsCase {
    const char* what;
    std::string content;
    PluginSettings expected;
};

TEST(PluginSettings, ReadsFourWordsSeparatedByAnyWhiteSpace) {
    const std::string longWord(1000, 'p');
    const SettingsCase cases[] = {
        {"as the installer writes it, empty password",
         "localhost realmedia root ",
         {"localhost", "realmedia", "root", ""}},
        {"ending after the user without a blank",
         "localhost realmedia root",
         {"localhost", "realmedia", "root", ""}},
        {"with a password",
         "localhost realmedia web s3cret",
         {"localhost", "realmedia", "web", "s3cret"}},
        {"words on separate lines",
         "localhost\nrealmedia\r\nweb\ns3cret\n",
         {"localhost", "realmedia", "web", "s3cret"}},
        {"tabs and leading white space", " \t\nhost\t\tdb  user\tpw", {"host", "db", "user", "pw"}},
        {"a line end after the fourth word",
         "localhost realmedia root pw\n",
         {"localhost", "realmedia", "root", "pw"}},
        {"only what follows the fourth word is ignored",
         "h d u p extra words",
         {"h", "d", "u", "p"}},
        {"fewer than three words", "localhost", {"localhost", "", "", ""}},
        {"an empty file", "", {"", "", "", ""}},
        {"words longer than 299 characters are kept whole",
         "h d u " + longWord,
         {"h", "d", "u", longWord}},
    };
    for (const SettingsCase& c : cases) {
        TempDir dir;
        WriteFile(dir / "qmconfig.cfg", c.content);
        const auto read = monitor::ReadPluginSettings(dir / "qmconfig.cfg");
        ASSERT_TRUE(read.has_value()) << c.what;
        EXPECT_EQ(read->host, c.expected.host) << c.what;
        EXPECT_EQ(read->database, c.expected.database) << c.what;
        EXPECT_EQ(read->user, c.expected.user) << c.what;
        EXPECT_EQ(read->password, c.expected.password) << c.what;
    }
}

TEST(PluginSettings, MissingOrUnreadableFileGivesNothing) {
    TempDir dir;
    EXPECT_FALSE(monitor::ReadPluginSettings(dir / "qmconfig.cfg").has_value());
    std::filesystem::create_directory(dir / "folder");
    EXPECT_FALSE(monitor::ReadPluginSettings(dir / "folder").has_value());
}

TEST(PluginSettings, TheBareNameIsReadFromTheCurrentFolder) {
    TempDir dir;
    WriteFile(dir / "qmconfig.cfg", "here db me ");
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const auto read = monitor::ReadPluginSettings();
    std::filesystem::current_path(before);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->host, "here");
}

TEST(CutPath, EndsBeforeTheFirstQuestionMarkAfterLeadingOnes) {
    const std::string longPath = std::string(700, 'x') + ".rm";
    const struct {
        std::string text;
        std::string path;
    } cases[] = {
        {"live/news.rm?start=10", "live/news.rm"},
        {"live/news.rm", "live/news.rm"},
        {"?a?b", "a"},
        {"???a", "a"},
        {"a??b", "a"},
        {"a?", "a"},
        {"???", ""},
        {"", ""},
        {longPath + "?q", longPath},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(monitor::CutPath(c.text), c.path) << c.text;
    }
}

}  // namespace
