#include "common/qmconfig.h"

#include <gtest/gtest.h>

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
