/*
 * Tests the INI helpers against files in a temporary folder, then the folder and registry helpers
 * on a machine set up per test. Reading a key can also write to the file: an empty or missing
 * value with a non-empty default is written back, so each read case checks the file's contents
 * afterwards. Writing appends a missing section at the file's end, replaces an existing key where
 * it stands, and clears other users' permission bits. The machine tests set values through the
 * platform layer and check lengths, name case, embedded NULs and non-string values.
 */
#include "common/m_globals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "support/temp_dir.h"

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// One read case: the file's text before the read, the default, the value returned and the file's
// text afterwards.
struct ReadIniCase {
    const char* name;
    const char* before;
    const char* defaultValue;
    const char* expected;
    const char* after;  // the file after the read
};

class ReadIniValueTest : public ::testing::TestWithParam<ReadIniCase> {};

// Every case reads key basedir of section System and then checks the file, because the read itself
// may rewrite it.
TEST_P(ReadIniValueTest, GivesTheValueOrTheDefault) {
    TempDir dir;
    const std::string file = dir / "system.conf";
    WriteFile(file, GetParam().before);
    EXPECT_EQ(ReadIniValue("System", "basedir", GetParam().defaultValue, file),
              GetParam().expected);
    EXPECT_EQ(ReadFile(file), GetParam().after);
}

// An empty value is replaced in place by the default, while a missing key is appended to the
// section's end. An empty default leaves the file alone. Blanks around the '=' and around the
// value are dropped from the result, and the file is not rewritten.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadIniValueTest,
    ::testing::Values(ReadIniCase{"value", "[System]\nbasedir=C:\\x\n", "d", "C:\\x",
                                  "[System]\nbasedir=C:\\x\n"},
                      ReadIniCase{"empty_value_writes_default", "[System]\nbasedir=\nb=1\n", "d",
                                  "d", "[System]\nbasedir=d\nb=1\n"},
                      ReadIniCase{"missing_key_writes_default", "[System]\nb=1\n", "d", "d",
                                  "[System]\nb=1\nbasedir=d\n"},
                      ReadIniCase{"missing_key_empty_default_untouched", "[System]\nb=1\n", "", "",
                                  "[System]\nb=1\n"},
                      ReadIniCase{"blanks_are_not_part_of_it", "[System]\nbasedir =  v  \n", "",
                                  "v", "[System]\nbasedir =  v  \n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A 300-character value comes back as its first 254 characters.
TEST(ReadIniValue, LongValueComesBackAs254Characters) {
    TempDir dir;
    const std::string file = dir / "system.conf";
    WriteFile(file, "[System]\nbasedir=" + std::string(300, 'a') + "\n");
    EXPECT_EQ(ReadIniValue("System", "basedir", "", file), std::string(254, 'a'));
}

// With an empty default nothing is written, so a missing file stays missing.
TEST(ReadIniValue, MissingFileWithEmptyDefaultCreatesNothing) {
    TempDir dir;
    EXPECT_EQ(ReadIniValue("System", "k", "", dir / "none.conf"), "");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "none.conf"));
}

// The first write adds [System] after the existing section and uses the file's CRLF line ends. The
// second write adds virtualdir below basedir. The third write replaces basedir in place, so the
// key order stays as it was.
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

// The folder is not created, so the write fails.
TEST(WriteIniValue, FalseWhenTheFolderIsMissing) {
    TempDir dir;
    EXPECT_FALSE(WriteIniValue("System", "k", "v", dir / "missing/system.conf"));
}

// The settings file holds the database password: other users lose their read and write bits, the
// web server's group keeps what it had.
TEST(WriteIniValue, TakesTheOtherUsersAccessAndKeepsTheRest) {
    TempDir dir;
    const std::filesystem::path file = dir.path() / "system.conf";
    // Only the other users' bits are cleared: 0644 becomes 0640, 0666 becomes 0660, 0604 becomes
    // 0600, and 0600 stays as it is.
    for (const auto& [before, after] : {std::pair{0644, 0640}, std::pair{0666, 0660},
                                        std::pair{0600, 0600}, std::pair{0604, 0600}}) {
        // The file is rewritten each round so every mode starts from the same single section
        // header.
        WriteFile(file, "[System]\r\n");
        std::filesystem::permissions(file, std::filesystem::perms(before));
        ASSERT_TRUE(WriteIniValue("System", "database_passwordstring", "secret", file.string()));
        // On failure the starting mode is printed in octal, to match the literals.
        EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(after))
            << std::oct << before;
    }
}

}  // namespace

// The folder and registry routines, on a machine of their own.
#include "platform/machine.h"
#include "platform/profile_string.h"
#include "platform/registry.h"
#include "support/machine_prefix.h"

namespace {

using testing_support::ScopedMachine;

// Stores the Windows folder in the prefix's machine.ini. An ASSERT failure here returns only from
// this helper, not from the calling test.
void SetWindowsDir(const std::string& dir) {
    ASSERT_TRUE(platform::WritePrivateProfileString(
        "Machine", "WindowsDir", dir, (platform::PrefixDir() / "machine.ini").string()));
}

// A fresh machine's defaults, with no trailing backslash.
TEST(FolderQueries, GiveTheFoldersWithoutAFinalBackslash) {
    ScopedMachine machine;
    EXPECT_EQ(GetWindowsDir(), "C:\\Windows");
    EXPECT_EQ(GetSystemDir(), "C:\\Windows\\System32");
}

struct LongFolderCase {
    std::size_t windowsLength;
    bool windowsFits;
    bool systemFits;  // the system folder is 9 characters longer ("\System32")
};

class FolderQueryLength : public ::testing::TestWithParam<LongFolderCase> {};

TEST_P(FolderQueryLength, IsEmptyFrom255CharactersOn) {
    ScopedMachine machine;
    // "C:\\" plus length minus 3 letters gives a path of exactly windowsLength characters.
    const std::string dir = "C:\\" + std::string(GetParam().windowsLength - 3, 'w');
    SetWindowsDir(dir);
    EXPECT_EQ(GetWindowsDir(), GetParam().windowsFits ? dir : "");
    EXPECT_EQ(GetSystemDir(), GetParam().systemFits ? dir + "\\System32" : "");
}

// 245 gives a system folder of 254 characters, which still fits; 246 gives 255, which comes back
// empty. The Windows folder fits at 254 and is empty at 255.
INSTANTIATE_TEST_SUITE_P(Cases, FolderQueryLength,
                         ::testing::Values(LongFolderCase{245, true, true},
                                           LongFolderCase{246, true, false},
                                           LongFolderCase{254, true, false},
                                           LongFolderCase{255, false, false}));

struct RegCase {
    const char* name;
    const char* valueName;
    const char* defaultValue;
    const char* expected;
};

class ReadRegStringTest : public ::testing::TestWithParam<RegCase> {};

TEST_P(ReadRegStringTest, GivesTheTextZeroOrTheDefault) {
    ScopedMachine machine;
    using namespace platform;
    const std::string key = "Software\\Apache Group\\Apache\\1.3.20";
    // A REG_SZ string, an empty string and a DWORD under the same key.
    ASSERT_EQ(RegSetString(HKEY_LOCAL_MACHINE, key, "ServerRoot", "C:\\Apache\\"), ERROR_SUCCESS);
    ASSERT_EQ(RegSetString(HKEY_LOCAL_MACHINE, key, "Empty", ""), ERROR_SUCCESS);
    ASSERT_EQ(RegSetDword(HKEY_LOCAL_MACHINE, key, "Port", 80), ERROR_SUCCESS);
    HKEY k = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, key, &k), ERROR_SUCCESS);
    // inner is 6 bytes: "ab", a NUL, "cd" and the terminator. bare is stored without any NUL,
    // because its size excludes the terminator.
    const std::string inner("ab\0cd", 6);
    const std::string bare = "no-nul";
    RegSetValueEx(k, "Inner", REG_SZ, reinterpret_cast<const unsigned char*>(inner.data()),
                  inner.size());
    RegSetValueEx(k, "Bare", REG_SZ, reinterpret_cast<const unsigned char*>(bare.data()),
                  bare.size());
    RegCloseKey(k);

    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, key, GetParam().valueName, GetParam().defaultValue),
              GetParam().expected);
}

// Value names match regardless of case. A missing value gives "0" rather than the default. A DWORD
// gives the default, which is empty when none is passed.
INSTANTIATE_TEST_SUITE_P(Cases, ReadRegStringTest,
                         ::testing::Values(RegCase{"string", "ServerRoot", "", "C:\\Apache\\"},
                                           RegCase{"name_case", "SERVERROOT", "d", "C:\\Apache\\"},
                                           RegCase{"empty_string", "Empty", "d", ""},
                                           RegCase{"up_to_first_nul", "Inner", "", "ab"},
                                           RegCase{"without_nul_whole", "Bare", "", "no-nul"},
                                           RegCase{"missing_value", "Missing", "d", "0"},
                                           RegCase{"dword_gives_default", "Port", "d", "d"},
                                           RegCase{"dword_no_default", "Port", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// A key that is not there also gives "0", not the default.
TEST(ReadRegString, MissingKeyGivesZero) {
    ScopedMachine machine;
    EXPECT_EQ(ReadRegString(platform::HKEY_LOCAL_MACHINE, "Software\\Apache Group\\Apache\\",
                            "ServerRoot", "d"),
              "0");
}

// No default is passed here. Only the path's start and end are checked: rfind at position 0 is a
// starts-with test, and the last 20 characters are the suffix.
TEST(ReadRegString, ReadsTheStartMenuFolderOfAFreshMachine) {
    ScopedMachine machine;
    const std::string programs = ReadRegString(
        platform::HKEY_CURRENT_USER,
        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Programs");
    EXPECT_EQ(programs.rfind("C:\\Documents and Settings\\", 0), 0u);
    EXPECT_EQ(programs.substr(programs.size() - 20), "\\Start Menu\\Programs");
}

}  // namespace
