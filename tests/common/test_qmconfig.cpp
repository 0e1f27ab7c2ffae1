#include "common/qmconfig.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "support/machine_prefix.h"
#include "support/temp_dir.h"

using testing_support::ReadFile;
using testing_support::ScopedMachine;
using testing_support::WriteFile;

namespace {

// The words a plug-in reads: separated by any white space.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

struct LineCase {
    const char* name;
    const char* user;
    const char* password;
    const char* line;
};
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class QmConfig : public ::testing::TestWithParam<LineCase> {};

TEST_P(QmConfig, FileHoldsExactlyTheOneLine) {
    ScopedMachine machine;
    const std::string file = "C:\\Windows\\System32\\qmconfig.cfg";
    // A longer file of two lines is replaced as a whole.
    WriteFile(platform::HostPath(file), "old old old old old old old old\nsecond line\n");
    ASSERT_FALSE(WriteQmConfig(file, GetParam().user, GetParam().password));
    const std::string written = ReadFile(platform::HostPath(file));
    EXPECT_EQ(written, GetParam().line);
    EXPECT_EQ(written, QmConfigLine(GetParam().user, GetParam().password));

    std::vector<std::string> expected{"localhost", "realmedia", GetParam().user};
    if (*GetParam().password)
        expected.push_back(GetParam().password);
    EXPECT_EQ(Words(written), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Accounts, QmConfig,
    ::testing::Values(LineCase{"root_without_password", "root", "", "localhost realmedia root "},
                      LineCase{"with_password", "site", "s3cret",
                               "localhost realmedia site s3cret"},
                      LineCase{"one_character_words", "u", "p", "localhost realmedia u p"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QmConfigFile, RootWithAnEmptyPasswordIs25Characters) {
    EXPECT_EQ(QmConfigLine("root", "").size(), 25u);
}

// The line holds the database password: the streaming server's copy stays readable by its group,
// the system folder's copy, which no program reads, by its owner alone.
TEST(QmConfigFile, OtherUsersCannotReadEitherCopy) {
    ScopedMachine machine;
    const std::string systemCopy = "C:\\Windows\\System32\\qmconfig.cfg";
    const std::string serverCopy = "C:\\Program Files\\Real\\Bin\\qmconfig.cfg";
    std::filesystem::create_directories(platform::HostPath("C:\\Program Files\\Real\\Bin"));
    for (const std::string& copy : {systemCopy, serverCopy}) {
        WriteFile(platform::HostPath(copy), "old");
        std::filesystem::permissions(platform::HostPath(copy), std::filesystem::perms(0664));
        ASSERT_FALSE(WriteQmConfig(copy, "root", "secret"));
    }
    EXPECT_EQ(std::filesystem::status(platform::HostPath(systemCopy)).permissions(),
              std::filesystem::perms(0600));
    EXPECT_EQ(std::filesystem::status(platform::HostPath(serverCopy)).permissions(),
              std::filesystem::perms(0660));

    // A new copy: the usual mode less what the password takes.
    std::filesystem::remove(platform::HostPath(serverCopy));
    const mode_t oldMask = ::umask(022);
    ASSERT_FALSE(WriteQmConfig(serverCopy, "root", "secret"));
    ::umask(oldMask);
    EXPECT_EQ(std::filesystem::status(platform::HostPath(serverCopy)).permissions(),
              std::filesystem::perms(0640));
}

// A system folder's copy that its owner made a link to the server's copy is written through the
// link, and the server's copy keeps its owner, group and mode but for other users' bits: the
// streaming server's group goes on reading it.
TEST(QmConfigFile, ASystemCopyLinkedToTheServersKeepsItsGroupsRead) {
    ScopedMachine machine;
    const std::filesystem::path server = platform::HostPath("C:\\Program Files\\Real\\Bin");
    std::filesystem::create_directories(server);
    WriteFile(server / "qmconfig.cfg", "old");
    ASSERT_EQ(::chown((server / "qmconfig.cfg").c_str(), 4241, 4242), 0);
    std::filesystem::permissions(server / "qmconfig.cfg", std::filesystem::perms(0644));
    const std::filesystem::path link = platform::HostPath("C:\\Windows\\System32\\qmconfig.cfg");
    std::filesystem::create_symlink(server / "qmconfig.cfg", link);

    ASSERT_FALSE(WriteQmConfig("C:\\Windows\\System32\\qmconfig.cfg", "root", "secret"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(server / "qmconfig.cfg"), "localhost realmedia root secret");
    struct stat st {};
    ASSERT_EQ(::stat((server / "qmconfig.cfg").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4241u);
    EXPECT_EQ(st.st_gid, 4242u);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "the group reads, other users do not";
}

TEST(QmConfigFile, FailuresComeFromTheFileSystem) {
    ScopedMachine machine;
    EXPECT_EQ(WriteQmConfig("C:\\NoSuchFolder\\qmconfig.cfg", "root", "").number,
              platform::kPathNotFound);

    const std::string file = "C:\\Windows\\System32\\qmconfig.cfg";
    ASSERT_FALSE(WriteQmConfig(file, "root", ""));
    ASSERT_FALSE(platform::SetFileAttributes(file, platform::FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(WriteQmConfig(file, "other", "x").number, platform::kPermissionDenied);
    EXPECT_EQ(ReadFile(platform::HostPath(file)), "localhost realmedia root ");
}

}  // namespace
