// Shortcut files, read back by an independent reader of the Shell Link format (lnkinfo).
#include "platform/shortcut.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/paths.h"
#include "support/lnkinfo.h"
#include "support/machine_prefix.h"

namespace fs = std::filesystem;
using namespace platform;
using testing_support::LnkInfo;
using testing_support::ReadFile;
using testing_support::ScopedMachine;
using testing_support::WriteFile;

namespace {

struct LinkCase {
    const char* name;
    const char* description;
    const char* target;
    const char* workingFolder;
};

class Shortcut : public ::testing::TestWithParam<LinkCase> {};

// Each case saves a shortcut into a Start Menu folder made on the host first, naming the file
// after its description. It then reads the Description, Local path and Working directory fields
// back through LnkInfo.
TEST_P(Shortcut, ReadsBackWithDescriptionTargetAndWorkingFolder) {
    ScopedMachine machine;
    const std::string programs = "C:\\Documents and Settings\\u\\Start Menu\\Programs\\Orvane";
    // The folder must exist before the save, since saving into a missing folder fails with
    // kPathNotFound.
    fs::create_directories(HostPath(programs));
    const std::string link = programs + "\\" + GetParam().description + ".lnk";
    ASSERT_FALSE(
        SaveShortcut(link, GetParam().description, GetParam().target, GetParam().workingFolder));

    auto info = LnkInfo(HostPath(link));
    EXPECT_EQ(info["Description"], GetParam().description);
    EXPECT_EQ(info["Local path"], GetParam().target);
    EXPECT_EQ(info["Working directory"], GetParam().workingFolder);
}

// The cases cover a long path with spaces, letters beyond ASCII in every field, and an empty
// working folder, which is expected to read back as an empty field.
INSTANTIATE_TEST_SUITE_P(
    Cases, Shortcut,
    ::testing::Values(LinkCase{"configuration_editor", "Configuration Editor",
                               "C:\\Program Files\\Apache Group\\Apache\\cgi-bin\\config.exe",
                               "C:\\Program Files\\Apache Group\\Apache\\cgi-bin"},
                      LinkCase{"uninstall", "Uninstall", "C:\\Program Files\\Orvane\\uninstall.exe",
                               "C:\\Program Files\\Orvane"},
                      LinkCase{"letters_beyond_ascii", "Café Éditeur", "C:\\Données\\éditeur.exe",
                               "C:\\Données"},
                      LinkCase{"empty_working_folder", "Tool", "D:\\tool.exe", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The target file exists with 1234 bytes, so the shortcut is expected to record its size. The path
// is given as Uninstall.exe for a file made as uninstall.exe, and the Local path keeps the
// spelling given.
TEST(Shortcut, RecordsWhatTheTargetIsWhenItExists) {
    ScopedMachine machine;
    fs::create_directories(machine.driveC() / "Orvane");
    WriteFile(machine.driveC() / "Orvane" / "uninstall.exe", std::string(1234, 'x'));
    ASSERT_FALSE(
        SaveShortcut("C:\\Uninstall.lnk", "Uninstall", "C:\\Orvane\\Uninstall.exe", "C:\\Orvane"));
    auto info = LnkInfo(machine.driveC() / "Uninstall.lnk");
    EXPECT_EQ(info["File size"], "1234 bytes");
    EXPECT_EQ(info["Local path"], "C:\\Orvane\\Uninstall.exe");
}

// The save replaces a file that is not a shortcut. A shortcut without owner write permission is
// refused with kPermissionDenied and source WScript.Shell and keeps its bytes. A folder that does
// not exist gives kPathNotFound.
TEST(Shortcut, SavingReplacesAnOldOneButNotAReadOnlyOneNorIntoAMissingFolder) {
    ScopedMachine machine;
    const fs::path file = machine.driveC() / "Uninstall.lnk";
    WriteFile(file, "old");
    ASSERT_FALSE(SaveShortcut("C:\\Uninstall.lnk", "Uninstall", "C:\\x.exe", "C:\\"));
    EXPECT_EQ(LnkInfo(file)["Description"], "Uninstall");

    fs::permissions(file, fs::perms::owner_write, fs::perm_options::remove);
    const std::string before = ReadFile(file);
    const Error readOnly = SaveShortcut("C:\\Uninstall.lnk", "Other", "C:\\y.exe", "C:\\");
    EXPECT_EQ(readOnly.number, kPermissionDenied);
    EXPECT_EQ(readOnly.source, "WScript.Shell");
    EXPECT_EQ(ReadFile(file), before);

    EXPECT_EQ(SaveShortcut("C:\\No Group\\Uninstall.lnk", "Uninstall", "C:\\x.exe", "C:\\").number,
              kPathNotFound);
}

}  // namespace
