#include "common/m_globals.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

struct ReadIniCase {
    const char* name;
    const char* before;
    const char* defaultValue;
    const char* expected;
    const char* after;  // the file after the read
};

class ReadIniValueTest : public ::testing::TestWithParam<ReadIniCase> {};

TEST_P(ReadIniValueTest, GivesTheValueOrTheDefault) {
    TempDir dir;
    const std::string file = dir / "system.conf";
    WriteFile(file, GetParam().before);
    EXPECT_EQ(ReadIniValue("System", "basedir", GetParam().defaultValue, file),
              GetParam().expected);
    EXPECT_EQ(ReadFile(file), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadIniValueTest,
    ::testing::Values(
        ReadIniCase{"value", "[System]\nbasedir=C:\\x\n", "d", "C:\\x", "[System]\nbasedir=C:\\x\n"},
        ReadIniCase{"empty_value_writes_default", "[System]\nbasedir=\nb=1\n", "d", "d",
                    "[System]\nbasedir=d\nb=1\n"},
        ReadIniCase{"missing_key_writes_default", "[System]\nb=1\n", "d", "d",
                    "[System]\nb=1\nbasedir=d\n"},
        ReadIniCase{"missing_key_empty_default_untouched", "[System]\nb=1\n", "", "",
                    "[System]\nb=1\n"},
        ReadIniCase{"blanks_are_not_part_of_it", "[System]\nbasedir =  v  \n", "", "v",
                    "[System]\nbasedir =  v  \n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadIniValue, LongValueComesBackAs254Characters) {
    TempDir dir;
    const std::string file = dir / "system.conf";
    WriteFile(file, "[System]\nbasedir=" + std::string(300, 'a') + "\n");
    EXPECT_EQ(ReadIniValue("System", "basedir", "", file), std::string(254, 'a'));
}

TEST(ReadIniValue, MissingFileWithEmptyDefaultCreatesNothing) {
    TempDir dir;
    EXPECT_EQ(ReadIniValue("System", "k", "", dir / "none.conf"), "");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "none.conf"));
}

TEST(WriteIniValue, AddsTheSectionAtTheEndAndReplacesInPlaceOnTheSecondWrite) {
    TempDir dir;
    const std::string file = dir / "system.conf";
    WriteFile(file, "[MIME-types]\r\n.rm=audio/x-pn-realaudio\r\n");
    ASSERT_TRUE(WriteIniValue("System", "basedir", "C:\\Real\\Content", file));
    ASSERT_TRUE(WriteIniValue("System", "virtualdir", "http://h:8080/ramgen", file));
    ASSERT_TRUE(WriteIniValue("System", "basedir", "D:\\Content", file));
    EXPECT_EQ(ReadFile(file),
              "[MIME-types]\r\n.rm=audio/x-pn-realaudio\r\n[System]\r\nbasedir=D:\\Content\r\n"
              "virtualdir=http://h:8080/ramgen\r\n");
    EXPECT_EQ(ReadIniValue("System", "basedir", "", file), "D:\\Content");
}

TEST(WriteIniValue, FalseWhenTheFolderIsMissing) {
    TempDir dir;
    EXPECT_FALSE(WriteIniValue("System", "k", "v", dir / "missing/system.conf"));
}

}  // namespace
