// Reading the plug-ins' settings file, and the path cut of requested texts.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db_actions.h"
#include "plugin_settings.h"
#include "support/temp_dir.h"

namespace {

using monitor::PluginSettings;
using monitor::SettingsProblem;
using monitor::SettingsRead;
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

// What a settings file gives: its four words, or no settings and why.
struct SettingsCase {
    const char* what;
    std::string content;
    std::optional<PluginSettings> expected;
    SettingsProblem problem = SettingsProblem::kNone;
};

TEST(PluginSettings, ReadsTheFirstFourWordsAndRefusesOnlyWhatItCannotTakeAtItsWord) {
    const std::string longest(299, 'p');
    const std::string word300(300, 'w');
    const std::string lineEnds(1300, '\n');
    const std::vector<SettingsCase> cases = {
        {"as the installer writes it, empty password", "localhost realmedia root ",
         PluginSettings{"localhost", "realmedia", "root", ""}},
        {"no blank after the user, as an editor that trims blanks saves it",
         "localhost realmedia root", PluginSettings{"localhost", "realmedia", "root", ""}},
        {"empty password after a line end", "localhost\nrealmedia\nroot\n",
         PluginSettings{"localhost", "realmedia", "root", ""}},
        {"with a password", "localhost realmedia web s3cret",
         PluginSettings{"localhost", "realmedia", "web", "s3cret"}},
        {"words on separate lines", "localhost\nrealmedia\r\nweb\ns3cret\n",
         PluginSettings{"localhost", "realmedia", "web", "s3cret"}},
        {"tabs and leading white space", " \t\nhost\t\tdb  user\tpw",
         PluginSettings{"host", "db", "user", "pw"}},
        {"1,300 line ends between the words",
         "localhost" + lineEnds + "realmedia" + lineEnds + "web" + lineEnds + "s3cret" + lineEnds,
         PluginSettings{"localhost", "realmedia", "web", "s3cret"}},
        {"a line end after the fourth word", "localhost realmedia root pw\n",
         PluginSettings{"localhost", "realmedia", "root", "pw"}},
        {"only what follows the fourth word is ignored", "h d u p extra words " + word300,
         PluginSettings{"h", "d", "u", "p"}},
        {"four words of 299 bytes",
         longest + " " + longest + " " + longest + " " + longest + "\r\n",
         PluginSettings{longest, longest, longest, longest}},
        {"the words behind 100 kB of white space", std::string(100 << 10, ' ') + "h d u p",
         PluginSettings{"h", "d", "u", "p"}},
        // Fewer words: the missing ones are empty, and the connection is tried with them.
        {"two words", "localhost realmedia", PluginSettings{"localhost", "realmedia", "", ""}},
        {"as written for an empty user and password", "localhost realmedia  ",
         PluginSettings{"localhost", "realmedia", "", ""}},
        {"one word", "localhost", PluginSettings{"localhost", "", "", ""}},
        {"only white space", " \r\n\t ", PluginSettings{}},
        {"an empty file", "", PluginSettings{}},
        // No settings.
        {"written for an empty user name", "localhost realmedia  pw", std::nullopt,
         SettingsProblem::kNoUser},
        {"written for an empty user name, a line end added by an editor",
         "localhost realmedia  pw\n", std::nullopt, SettingsProblem::kNoUser},
        {"a host of 300 bytes", word300 + " realmedia root pw", std::nullopt,
         SettingsProblem::kWordTooLong},
        {"a user of 300 bytes", "localhost realmedia " + word300 + " pw", std::nullopt,
         SettingsProblem::kWordTooLong},
        {"a password of 300 bytes", "localhost realmedia root " + word300, std::nullopt,
         SettingsProblem::kWordTooLong},
        {"a password of 300 bytes and a line end", "localhost realmedia root " + word300 + "\n",
         std::nullopt, SettingsProblem::kWordTooLong},
        {"a password of 10 MB", "localhost realmedia root " + std::string(10 << 20, 'p'),
         std::nullopt, SettingsProblem::kWordTooLong},
        {"the words behind 10 MB of white space", std::string(10 << 20, ' ') + "h d u p",
         std::nullopt, SettingsProblem::kTooLong},
    };
    for (const SettingsCase& c : cases) {
        TempDir dir;
        WriteFile(dir / "qmconfig.cfg", c.content);
        const SettingsRead read = monitor::ReadPluginSettings(dir / "qmconfig.cfg");
        EXPECT_EQ(read.problem, c.problem) << c.what;
        ASSERT_EQ(read.settings.has_value(), c.expected.has_value()) << c.what;
        if (!c.expected)
            continue;
        EXPECT_EQ(read.settings->host, c.expected->host) << c.what;
        EXPECT_EQ(read.settings->database, c.expected->database) << c.what;
        EXPECT_EQ(read.settings->user, c.expected->user) << c.what;
        EXPECT_EQ(read.settings->password, c.expected->password) << c.what;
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
            _exit(monitor::ReadPluginSettings(dir / "qmconfig.cfg").settings.has_value() ? 1 : 0);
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
    EXPECT_EQ(Occurrences(err, "Settings file qmconfig.cfg names no database user\n"), 2u) << err;
    EXPECT_EQ(Occurrences(out, "Reading Config File..\n"), 1u) << out;
    EXPECT_EQ(Occurrences(out, "Reading config file..\n"), 1u) << out;
    EXPECT_EQ(out.find("pw"), std::string::npos) << out;
    EXPECT_EQ(err.find("pw"), std::string::npos) << err;
}

// Through the simulated streaming server, whose start runs livewatch's first action: what each
// form of the file makes the plug-in write, at once, and never the password. A pipe that no one
// writes is a file that cannot be read, not one the server's thread waits on.
TEST(PluginSettings, APluginSaysWhatItReadOrWhyItReadNothingAndNeverThePassword) {
    using Clock = std::chrono::steady_clock;
    const struct {
        const char* what;
        std::optional<std::string> content;  // nothing: a named pipe with no writer
        const char* out;                     // the settings line, or nothing
        const char* err;                     // the line that says why there are no settings
    } cases[] = {
        {"no blank after the user", "localhost realmedia root",
         "Reading Config File.. localhost realmedia root \n", nullptr},
        {"line ends between the words",
         "localhost" + std::string(1300, '\n') + "realmedia\nweb\nsecret",
         "Reading Config File.. localhost realmedia web \n", nullptr},
        {"two words", "localhost realmedia", "Reading Config File.. localhost realmedia  \n",
         nullptr},
        {"written for an empty user name", "localhost realmedia  secret", nullptr,
         "Settings file qmconfig.cfg names no database user\n"},
        {"a password of 300 bytes", "localhost realmedia root secret" + std::string(294, 'x'),
         nullptr, "Settings file qmconfig.cfg holds a word of more than 299 characters\n"},
        {"a pipe", std::nullopt, nullptr, "Cannot read settings file qmconfig.cfg\n"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        if (c.content) {
            WriteFile(dir / "qmconfig.cfg", *c.content);
        } else {
            ASSERT_EQ(mkfifo((dir / "qmconfig.cfg").c_str(), 0600), 0);
        }
        WriteFile(dir / "script.txt", "# the start alone\n");
        // No database server is reached here. A server that waited on the file is ended.
        const std::string command =
            "MYSQL_UNIX_PORT='" + (dir / "none.sock") + "' timeout -s KILL 60 '" + STREAM_HOST +
            "' --workdir '" + dir.path().string() + "' --plugin '" + LIVEWATCH_PLUGIN + "' '" +
            (dir / "script.txt") + "' >'" + (dir / "out.txt") + "' 2>'" + (dir / "err.txt") + "'";
        const auto start = Clock::now();
        const int status = std::system(command.c_str());
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what << ": " << status;
        // Well within the action's limit of 5 s: nothing here waits.
        EXPECT_LT(seconds, 5.0) << c.what;
        const std::string out = ReadFile(dir / "out.txt");
        const std::string err = ReadFile(dir / "err.txt");
        EXPECT_EQ(Occurrences(out, "Reading Config File..\n"), 1u) << c.what << "\n" << out;
        if (c.out) {
            EXPECT_EQ(Occurrences(out, c.out), 1u) << c.what << "\n" << out;
        } else {
            EXPECT_EQ(out.find("Reading Config File.. "), std::string::npos) << c.what << out;
            EXPECT_EQ(Occurrences(err, c.err), 1u) << c.what << "\n" << err;
        }
        EXPECT_EQ(out.find("secret"), std::string::npos) << c.what << "\n" << out;
        EXPECT_EQ(err.find("secret"), std::string::npos) << c.what << "\n" << err;
        EXPECT_EQ(Occurrences(out, "Closing connection from mysql database...\n"), 1u)
            << c.what << "\n"
            << out;
    }
}

TEST(PluginSettings, AFileThatCannotBeReadGivesNothing) {
    TempDir dir;
    std::filesystem::create_directory(dir / "folder");
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    for (const char* name : {"missing", "folder", "pipe"}) {
        const SettingsRead read = monitor::ReadPluginSettings(dir / name);
        EXPECT_FALSE(read.settings.has_value()) << name;
        EXPECT_EQ(read.problem, SettingsProblem::kCannotRead) << name;
    }
}

TEST(PluginSettings, TheBareNameIsReadFromTheCurrentFolder) {
    TempDir dir;
    WriteFile(dir / "qmconfig.cfg", "here db me ");
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const SettingsRead read = monitor::ReadPluginSettings();
    std::filesystem::current_path(before);
    ASSERT_TRUE(read.settings.has_value());
    EXPECT_EQ(read.settings->host, "here");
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
