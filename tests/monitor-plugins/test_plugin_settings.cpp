// Reading the plug-ins' settings file, and the path cut of requested texts.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "db_actions.h"
#include "plugin_settings.h"
#include "support/temp_dir.h"

namespace {

using monitor::PluginSettings;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

struct SettingsCase {
    const char* what;
    std::string content;
    PluginSettings expected;
};

TEST(PluginSettings, ReadsFourWordsSeparatedByAnyWhiteSpace) {
    const std::string longest(299, 'p');
    const SettingsCase cases[] = {
        {"as the installer writes it, empty password",
         "localhost realmedia root ",
         {"localhost", "realmedia", "root", ""}},
        {"empty password after a line end",
         "localhost\nrealmedia\nroot\n",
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
        {"four words of 299 bytes",
         longest + " " + longest + " " + longest + " " + longest + "\r\n",
         {longest, longest, longest, longest}},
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

// A file that holds no four words gives no settings, so no word is ever taken for another: the
// file written for an empty user name ends with its password, which must not be read as the user.
TEST(PluginSettings, AFileWithoutFourWordsGivesNothing) {
    const std::string word300(300, 'w');
    const std::pair<const char*, std::string> cases[] = {
        {"written for an empty user name", "localhost realmedia  pw"},
        {"ending with the third word", "localhost realmedia root"},
        {"two words", "localhost realmedia "},
        {"one word", "localhost"},
        {"only white space", " \r\n\t "},
        {"an empty file", ""},
        {"a host of 300 bytes", word300 + " realmedia root pw"},
        {"a user of 300 bytes", "localhost realmedia " + word300 + " pw"},
        {"a password of 300 bytes", "localhost realmedia root " + word300},
        {"a password of 300 bytes and a line end", "localhost realmedia root " + word300 + "\n"},
        {"a password of 10 MB", "localhost realmedia root " + std::string(10 << 20, 'p')},
        {"the words behind 10 MB of white space", std::string(10 << 20, ' ') + "h d u p"},
    };
    for (const auto& [what, content] : cases) {
        TempDir dir;
        WriteFile(dir / "qmconfig.cfg", content);
        EXPECT_FALSE(monitor::ReadPluginSettings(dir / "qmconfig.cfg").has_value()) << what;
    }
}

// The settings file as a link to an endless device: the read ends with no settings, in a process
// whose memory is limited to far less than an endless read would take.
TEST(PluginSettings, ALinkToAnEndlessDeviceGivesNothing) {
    TempDir dir;
    std::filesystem::create_symlink("/dev/zero", dir / "qmconfig.cfg");
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The address sanitizer reserves far more address space than any limit would let it.
        if (!kAddressSanitizer) {
            const rlimit limit{512L << 20, 512L << 20};
            setrlimit(RLIMIT_AS, &limit);
        }
        alarm(20);
        // The child never returns into the test: what it found is its exit status alone.
        try {
            _exit(monitor::ReadPluginSettings(dir / "qmconfig.cfg").has_value() ? 1 : 0);
        } catch (...) {
            _exit(2);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Through the simulated streaming server: both plug-ins fed the file written for an empty user
// name say that they cannot use it, and never write its password.
TEST(PluginSettings, APluginFedAFileWithoutAUserNeverWritesThePassword) {
    TempDir dir;
    WriteFile(dir / "qmconfig.cfg", "localhost realmedia  pw");
    WriteFile(dir / "script.txt", "connect 1\nurl 1 media/clip.rm\ndone 1\n");
    // No database server is reached here, whatever the reader makes of the file.
    const std::string command = "MYSQL_UNIX_PORT='" + (dir / "none.sock") + "' '" + STREAM_HOST +
                                "' --workdir '" + dir.path().string() + "' --plugin '" +
                                LIVEWATCH_PLUGIN + "' --plugin '" + COUNTWATCH_PLUGIN + "' '" +
                                (dir / "script.txt") + "' >'" + (dir / "out.txt") + "' 2>'" +
                                (dir / "err.txt") + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string out = ReadFile(dir / "out.txt");
    const std::string err = ReadFile(dir / "err.txt");
    // Two actions: livewatch's start and the count up; the player was not counted, so its
    // leaving runs none.
    EXPECT_EQ(Occurrences(err, "Cannot read settings file qmconfig.cfg\n"), 2u) << err;
    EXPECT_EQ(Occurrences(out, "Reading Config File..\n"), 1u) << out;
    EXPECT_EQ(Occurrences(out, "Reading config file..\n"), 1u) << out;
    EXPECT_EQ(out.find("pw"), std::string::npos) << out;
    EXPECT_EQ(err.find("pw"), std::string::npos) << err;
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
