// How Windows paths map onto the machine prefix, case by case.
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "platform/machine.h"
#include "platform/registry.h"
#include "support/machine_prefix.h"

namespace fs = std::filesystem;
using testing_support::ScopedMachine;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Restores the process's current folder when a test has moved it.
class CurrentFolderGuard {
public:
    CurrentFolderGuard() : saved_(fs::current_path()) {}
    ~CurrentFolderGuard() { fs::current_path(saved_); }

private:
    fs::path saved_;
};

struct MapCase {
    const char* name;
    const char* cwd;  // relative to drive C's folder; "" leaves the current folder alone
    const char* windowsPath;
    const char* expected;  // relative to the prefix; "" for "not ready"; "/..." for a host path
};

class PathMapping : public ::testing::TestWithParam<MapCase> {};

TEST_P(PathMapping, MapsAsWindowsWould) {
    ScopedMachine machine;
    CurrentFolderGuard guard;
    fs::create_directories(machine.driveC() / "apache" / "bin");
    WriteFile(machine.driveC() / "apache" / "uninstall.lst", "x");
    if (*GetParam().cwd != '\0')
        fs::current_path(machine.driveC() / GetParam().cwd);

    const fs::path got = platform::HostPath(GetParam().windowsPath);
    const std::string expected = GetParam().expected;
    if (expected.empty()) {
        EXPECT_TRUE(got.empty()) << got;
    } else if (expected.front() == '/') {
        EXPECT_EQ(got, fs::path(expected));
    } else {
        EXPECT_EQ(got, fs::weakly_canonical(machine.path()) / expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathMapping,
    ::testing::Values(
        MapCase{"drive_root", "", "C:\\", "drive_c"},
        MapCase{"existing_folder", "", "C:\\Program Files", "drive_c/Program Files"},
        MapCase{"case_and_forward_slashes", "", "c:/PROGRAM files/", "drive_c/Program Files"},
        MapCase{"case_of_each_component", "", "C:\\Apache\\Bin", "drive_c/apache/bin"},
        MapCase{"file_name_case", "", "C:\\APACHE\\Uninstall.lst", "drive_c/apache/uninstall.lst"},
        MapCase{"new_components_as_spelt", "", "C:\\Apache\\New\\File.TXT",
                "drive_c/apache/New/File.TXT"},
        MapCase{"doubled_separators", "", "C:\\\\Apache\\\\bin", "drive_c/apache/bin"},
        MapCase{"dot_dot_stays_on_the_drive", "", "C:\\Windows\\..\\..\\..\\Apache",
                "drive_c/apache"},
        MapCase{"unknown_drive", "", "Q:\\Program Files", ""},
        MapCase{"network_path", "", "\\\\server\\share\\x", ""},
        MapCase{"host_path", "", "/etc/hostname", "/etc/hostname"},
        MapCase{"drive_z_is_root", "", "Z:\\etc", "/etc"},
        MapCase{"relative", "apache", "Bin\\x.cgi", "drive_c/apache/bin/x.cgi"},
        MapCase{"relative_dot", "apache", ".\\Uninstall.lst", "drive_c/apache/uninstall.lst"},
        MapCase{"relative_up", "apache/bin", "..\\..\\Windows", "drive_c/Windows"},
        MapCase{"rooted_on_current_drive", "apache", "\\Program Files", "drive_c/Program Files"},
        MapCase{"drive_relative", "apache", "C:bin", "drive_c/apache/bin"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowsPath, NamesHostFoldersThroughTheDriveTable) {
    ScopedMachine machine;
    EXPECT_EQ(platform::WindowsPath(machine.driveC()), "C:\\");
    EXPECT_EQ(platform::WindowsPath(machine.driveC() / "Windows" / "System32"),
              "C:\\Windows\\System32");
    EXPECT_EQ(platform::WindowsPath("/etc/hostname"), "Z:\\etc\\hostname");
    EXPECT_EQ(platform::WindowsPath("/"), "Z:\\");
}

TEST(CurrentDirectory, IsTheHostFolderSeenThroughTheDriveTable) {
    ScopedMachine machine;
    CurrentFolderGuard guard;
    ASSERT_FALSE(platform::SetCurrentDirectory("c:\\program files"));
    EXPECT_EQ(platform::CurrentDirectory(), "C:\\Program Files");
    ASSERT_FALSE(platform::SetCurrentDirectory("C:\\"));
    EXPECT_EQ(platform::CurrentDirectory(), "C:\\");  // a root keeps its backslash

    EXPECT_EQ(platform::SetCurrentDirectory("C:\\No Such Folder").number, platform::kPathNotFound);
    EXPECT_EQ(platform::SetCurrentDirectory("Q:\\").number, platform::kDeviceUnavailable);
    EXPECT_EQ(platform::CurrentDirectory(), "C:\\");

    std::array<char, 4> small{'x', 'x', 'x', 'x'};
    EXPECT_EQ(platform::GetCurrentDirectory(3, small.data()), 4u);  // "C:\" and its NUL
    EXPECT_EQ(small[0], 'x');                                       // left as it was
    EXPECT_EQ(platform::GetCurrentDirectory(4, small.data()), 3u);
    EXPECT_STREQ(small.data(), "C:\\");
}

TEST(Drives, AreTheLettersOfTheTableAndAMissingFolderIsNotReady) {
    ScopedMachine machine;
    EXPECT_EQ(platform::Drives(), (std::vector<char>{'c', 'z'}));
    EXPECT_TRUE(platform::DriveReady('C'));
    EXPECT_FALSE(platform::DriveReady('d'));

    TempDir cdrom;
    ASSERT_FALSE(platform::MapDrive('D', (cdrom.path() / "no-medium").string()));
    EXPECT_EQ(platform::Drives(), (std::vector<char>{'c', 'd', 'z'}));
    EXPECT_FALSE(platform::DriveReady('d'));
    fs::create_directory(cdrom.path() / "no-medium");
    EXPECT_TRUE(platform::DriveReady('d'));
    EXPECT_EQ(platform::HostPath("d:\\setup"), cdrom.path() / "no-medium" / "setup");
}

TEST(Prefix, IsReadAfreshSoOneProcessCanSwitchMachines) {
    ScopedMachine first;
    ASSERT_EQ(platform::RegSetString(platform::HKEY_LOCAL_MACHINE, "Software\\T", "v", "first"),
              platform::ERROR_SUCCESS);
    const fs::path firstC = platform::HostPath("C:\\");
    {
        ScopedMachine second;
        EXPECT_NE(platform::HostPath("C:\\"), firstC);
        platform::HKEY key = nullptr;
        EXPECT_EQ(platform::RegOpenKeyEx(platform::HKEY_LOCAL_MACHINE, "Software\\T", &key),
                  platform::ERROR_FILE_NOT_FOUND);
    }
    EXPECT_EQ(platform::HostPath("C:\\"), firstC);
}

TEST(Prefix, DefaultIsMadeInTheHomeFolderOnFirstUse) {
    TempDir home;
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* oldPrefix = std::getenv("ORVANE_PREFIX");
    const std::string savedPrefix = oldPrefix ? oldPrefix : "";
    ::setenv("HOME", home.path().c_str(), 1);
    ::unsetenv("ORVANE_PREFIX");

    const fs::path prefix = platform::PrefixDir();
    const fs::path c = platform::HostPath("C:\\");
    ::setenv("HOME", oldHome.c_str(), 1);
    if (oldPrefix)
        ::setenv("ORVANE_PREFIX", savedPrefix.c_str(), 1);

    EXPECT_EQ(prefix, home.path() / ".orvane-machine");
    EXPECT_TRUE(fs::is_regular_file(prefix / "machine.ini"));
    EXPECT_TRUE(fs::is_directory(c / "Windows" / "System32"));
    EXPECT_TRUE(fs::is_directory(c / "Program Files"));
    EXPECT_TRUE(fs::exists(c / "Windows" / "System32" / "net.exe"));
}

TEST(Prefix, FreshMachineHasTheUsersStartMenuInTheRegistry) {
    ScopedMachine machine;
    platform::HKEY key = nullptr;
    ASSERT_EQ(platform::RegOpenKeyEx(platform::HKEY_CURRENT_USER,
                                     "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\"
                                     "Shell Folders",
                                     &key),
              platform::ERROR_SUCCESS);
    std::array<unsigned char, 512> data{};
    unsigned long size = data.size();
    unsigned long type = 0;
    ASSERT_EQ(platform::RegQueryValueEx(key, "Programs", &type, data.data(), &size),
              platform::ERROR_SUCCESS);
    platform::RegCloseKey(key);
    EXPECT_EQ(type, platform::REG_SZ);
    const std::string programs(reinterpret_cast<char*>(data.data()));
    EXPECT_EQ(programs.rfind("C:\\Documents and Settings\\", 0), 0u) << programs;
    EXPECT_TRUE(fs::is_directory(platform::HostPath(programs))) << programs;
    EXPECT_EQ(platform::HostPath(programs).filename(), "Programs");
}

}  // namespace
