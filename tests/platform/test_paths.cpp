// How Windows paths map onto the machine prefix, case by case.
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/machine.h"
#include "platform/profile_string.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "support/current_folder.h"
#include "support/machine_prefix.h"

namespace fs = std::filesystem;
using testing_support::CurrentFolderGuard;
using testing_support::ScopedMachine;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// One mapping case: the Windows path, the folder to stand in first, and where HostPath must lead.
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
    // The folder and file exist on the host in lower case, so the cases can show that existing
    // components take the host's spelling whatever case is asked for, while new ones keep the
    // spelling given.
    fs::create_directories(machine.driveC() / "apache" / "bin");
    WriteFile(machine.driveC() / "apache" / "uninstall.lst", "x");
    // An empty cwd leaves the current folder as it is; the guard puts it back after the test
    // either way.
    if (*GetParam().cwd != '\0')
        fs::current_path(machine.driveC() / GetParam().cwd);

    const fs::path got = platform::HostPath(GetParam().windowsPath);
    const std::string expected = GetParam().expected;
    if (expected.empty()) {
        EXPECT_TRUE(got.empty()) << got;
    } else if (expected.front() == '/') {
        EXPECT_EQ(got, fs::path(expected));
    } else {
        // The prefix is made weakly canonical, so links in it do not make an otherwise equal path
        // compare unequal; e.g. "drive_c/apache/bin" becomes that path below the resolved prefix.
        EXPECT_EQ(got, fs::weakly_canonical(machine.path()) / expected);
    }
}

// The last argument names each instance after its case, so a failure reads as e.g.
// Cases/PathMapping.MapsAsWindowsWould/unknown_drive.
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

// WindowsPath turns host paths back into drive paths: drive C's own folder is "C:\", and a path
// outside every other mapped folder is reached through Z:, whose folder is the host root.
TEST(WindowsPath, NamesHostFoldersThroughTheDriveTable) {
    ScopedMachine machine;
    EXPECT_EQ(platform::WindowsPath(machine.driveC()), "C:\\");
    EXPECT_EQ(platform::WindowsPath(machine.driveC() / "Windows" / "System32"),
              "C:\\Windows\\System32");
    EXPECT_EQ(platform::WindowsPath("/etc/hostname"), "Z:\\etc\\hostname");
    EXPECT_EQ(platform::WindowsPath("/"), "Z:\\");
}

// One name spelt two ways: as bytes in the code page, and as the UTF-8 the host stores.
struct NameCase {
    const char* name;
    const char* windowsPath;  // in the code page
    const char* hostPath;     // below drive C's folder, UTF-8
};
// Makes gtest print only the case's name rather than the raw bytes of the two paths.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class CodePageNames : public ::testing::TestWithParam<NameCase> {};

// A Windows name in the code page is the same name in the host's UTF-8, both ways.
TEST_P(CodePageNames, MapToTheSameNameInUtf8AndBack) {
    ScopedMachine machine;
    CurrentFolderGuard guard;
    // The name is checked three ways: HostPath before the folder exists, WindowsPath once it does,
    // and CurrentDirectory from inside it.
    const fs::path host = fs::weakly_canonical(machine.driveC()) / GetParam().hostPath;
    EXPECT_EQ(platform::HostPath(GetParam().windowsPath), host);
    fs::create_directories(host);
    EXPECT_EQ(platform::WindowsPath(host), GetParam().windowsPath);
    fs::current_path(host);
    EXPECT_EQ(platform::CurrentDirectory(), GetParam().windowsPath);
}

// The "quotes_and_dash" path is split into two literals because a hex escape takes every hex digit
// after it: written as one, "\x93a" would be a single escape, not the escape followed by "a".
INSTANTIATE_TEST_SUITE_P(Cases, CodePageNames,
                         ::testing::Values(NameCase{"euro", "C:\\\x80.txt", "\u20AC.txt"},
                                           NameCase{"e_acute", "C:\\caf\xE9\\r\xE9sum\xE9",
                                                    "caf\u00E9/r\u00E9sum\u00E9"},
                                           NameCase{"quotes_and_dash",
                                                    "C:\\\x93"
                                                    "a\x94 \x96 b",
                                                    "\u201Ca\u201D \u2013 b"},
                                           NameCase{"ascii", "C:\\Program Files\\Bin",
                                                    "Program Files/Bin"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The upper-case code-page spelling finds the folders made in lower-case UTF-8, while "cafe"
// without the accent finds nothing existing and maps as spelt.
TEST(CodePageNames, CaseIsIgnoredForTheCodePagesLetters) {
    ScopedMachine machine;
    const fs::path c = fs::weakly_canonical(machine.driveC());
    fs::create_directories(c / "caf\u00E9" / "\u0161koda");
    EXPECT_EQ(platform::HostPath("C:\\CAF\xC9\\\x8AKODA"), c / "caf\u00E9" / "\u0161koda");
    // Letters that are alike but for an accent are different names.
    EXPECT_EQ(platform::HostPath("C:\\cafe"), c / "cafe");
}

// A host name that no Windows name can be comes back with "?" for each character it cannot hold;
// given back, that name leads to the one entry listed so. The "?" is no wildcard: a name listed
// for no entry, or for several, leads nowhere (an empty path) rather than to a guess, and is
// never made.
TEST(CodePageNames, AQuestionMarkNameLeadsToTheOneEntryListedSo) {
    ScopedMachine machine;
    const fs::path c = fs::weakly_canonical(machine.driveC());
    fs::create_directories(c / "CD:1" / "tavik_bin");
    WriteFile(c / "CD:1" / "tavik_bin" / "x.txt", "x");
    // This one-character name is listed as a lone "?", so "C:\?" reaches it while it is the only
    // entry listed so.
    fs::create_directories(c / "\u65E5");
    WriteFile(c / "\u65E5" / "a.txt", "x");
    WriteFile(c / "b.txt", "x");
    // "a:b" and "a*b" are both listed as "a?b", so that name is ambiguous and maps to no path, nor
    // does anything below it.
    fs::create_directories(c / "a:b");
    fs::create_directories(c / "a*b");
    fs::create_directories(c / "q?r");
    // "E:F" and "e|f" are listed as names alike but for case; then only an exact spelling chooses,
    // and a mixed one such as "e?F" chooses neither.
    fs::create_directories(c / "E:F");
    fs::create_directories(c / "e|f");
    const struct {
        const char* windowsPath;
        const char* host;  // below drive C; "" for no path at all
    } cases[] = {
        {"C:\\CD?1", "CD:1"},
        {"c:\\cd?1\\TAVIK_BIN\\X.TXT", "CD:1/tavik_bin/x.txt"},
        {"C:\\CD?1\\new\\file.txt", "CD:1/new/file.txt"},
        {"C:\\CD?1\\..\\b.txt", "b.txt"},
        {"C:\\?\\a.txt", "\u65E5/a.txt"},
        {"C:\\q?r", "q?r"},  // a host name that really holds "?" is listed so too
        {"C:\\E?F", "E:F"},  // two entries alike but for case: the one spelt so
        {"C:\\e?f", "e|f"},
        {"C:\\e?F", ""},  // neither spelt so
        {"C:\\a?b", ""},  // "a:b" and "a*b"
        {"C:\\a?b\\new.txt", ""},
        {"C:\\?.txt", ""},     // listed for no entry
        {"C:\\new\\x?y", ""},  // below a folder that is not there
    };
    // SCOPED_TRACE tags each failure with the Windows path under test; an empty host means
    // HostPath must give an empty path.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.windowsPath);
        const std::string host = k.host;
        EXPECT_EQ(platform::HostPath(k.windowsPath), host.empty() ? fs::path() : c / host);
    }
}

// Started in a host folder whose name no Windows name can be, a program is in the folder's listed
// name, and that name leads back to it.
TEST(CurrentDirectory, AFolderListedWithAQuestionMarkIsReachedByItsOwnPath) {
    ScopedMachine machine;
    CurrentFolderGuard guard;
    const fs::path media = fs::weakly_canonical(machine.driveC()) / "CD:1";
    fs::create_directories(media / "tavikV2");
    fs::current_path(media);
    EXPECT_EQ(platform::CurrentDirectory(), "C:\\CD?1");
    EXPECT_EQ(platform::HostPath(platform::CurrentDirectory() + "\\tavikV2"), media / "tavikV2");
    // SetCurrentDirectory gives an error value that is false on success; a component added to the
    // listed "?" name must reach the real sub-folder.
    ASSERT_FALSE(platform::SetCurrentDirectory(platform::CurrentDirectory() + "\\tavikV2"));
    EXPECT_EQ(fs::current_path(), media / "tavikV2");
    ASSERT_FALSE(platform::SetCurrentDirectory("C:\\"));
    // The lower-case "cd?1", given from the root, still reaches the folder whose name holds a
    // colon.
    ASSERT_FALSE(platform::SetCurrentDirectory("C:\\cd?1"));
    EXPECT_EQ(fs::current_path(), media);
}

TEST(CurrentDirectory, IsTheHostFolderSeenThroughTheDriveTable) {
    ScopedMachine machine;
    CurrentFolderGuard guard;
    // Asked in lower case, CurrentDirectory then reports the host folder's own spelling.
    ASSERT_FALSE(platform::SetCurrentDirectory("c:\\program files"));
    EXPECT_EQ(platform::CurrentDirectory(), "C:\\Program Files");
    ASSERT_FALSE(platform::SetCurrentDirectory("C:\\"));
    EXPECT_EQ(platform::CurrentDirectory(), "C:\\");  // a root keeps its backslash

    // Errors carry distinct numbers: a missing folder on a known drive is kPathNotFound, an
    // unknown drive is kDeviceUnavailable, and neither moves the current folder.
    EXPECT_EQ(platform::SetCurrentDirectory("C:\\No Such Folder").number, platform::kPathNotFound);
    EXPECT_EQ(platform::SetCurrentDirectory("Q:\\").number, platform::kDeviceUnavailable);
    EXPECT_EQ(platform::CurrentDirectory(), "C:\\");

    // A buffer too small gets nothing and the answer is the size needed with the NUL (4 for
    // "C:\"); one big enough gets the text, and the answer is its length without the NUL (3).
    std::array<char, 4> small{'x', 'x', 'x', 'x'};
    EXPECT_EQ(platform::GetCurrentDirectory(3, small.data()), 4u);  // "C:\" and its NUL
    EXPECT_EQ(small[0], 'x');                                       // left as it was
    EXPECT_EQ(platform::GetCurrentDirectory(4, small.data()), 3u);
    EXPECT_STREQ(small.data(), "C:\\");
}

TEST(Drives, AreTheLettersOfTheTableAndAMissingFolderIsNotReady) {
    ScopedMachine machine;
    // A fresh machine's table holds C and Z alone, reported as lower-case letters; D, mapped
    // below, comes back between them.
    EXPECT_EQ(platform::Drives(), (std::vector<char>{'c', 'z'}));
    EXPECT_TRUE(platform::DriveReady('C'));
    EXPECT_FALSE(platform::DriveReady('d'));

    TempDir cdrom;
    // Mapping D to a folder that does not exist yet succeeds and lists D, but the drive is not
    // ready until the folder appears, as with a drive holding no medium.
    ASSERT_FALSE(platform::MapDrive('D', (cdrom.path() / "no-medium").string()));
    EXPECT_EQ(platform::Drives(), (std::vector<char>{'c', 'd', 'z'}));
    EXPECT_FALSE(platform::DriveReady('d'));
    fs::create_directory(cdrom.path() / "no-medium");
    EXPECT_TRUE(platform::DriveReady('d'));
    EXPECT_EQ(platform::HostPath("d:\\setup"), cdrom.path() / "no-medium" / "setup");
}

// A nested machine moves HostPath and the registry at once, and when it ends the first machine's
// paths return, so one process can switch between machines.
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

// Points HOME at a fresh folder and unsets ORVANE_PREFIX while it lives, so the default prefix
// lies in that folder.
class DefaultPrefixInFreshHome {
public:
    // Each variable is saved only if set; the optional records whether it was, so the destructor
    // can restore it or unset it.
    DefaultPrefixInFreshHome() {
        if (const char* home = std::getenv("HOME"))
            home_ = home;
        if (const char* prefix = std::getenv("ORVANE_PREFIX"))
            prefix_ = prefix;
        ::setenv("HOME", dir_.path().c_str(), 1);
        ::unsetenv("ORVANE_PREFIX");
    }
    ~DefaultPrefixInFreshHome() {
        // A variable that was unset before is unset again, not left empty.
        home_ ? ::setenv("HOME", home_->c_str(), 1) : ::unsetenv("HOME");
        prefix_ ? ::setenv("ORVANE_PREFIX", prefix_->c_str(), 1) : ::unsetenv("ORVANE_PREFIX");
    }
    const fs::path& home() const { return dir_.path(); }

private:
    // Declared first, so the folder is made before the constructor body points HOME at it, and
    // removed only after the destructor body has restored the variables.
    TempDir dir_;
    std::optional<std::string> home_;
    std::optional<std::string> prefix_;
};

TEST(Prefix, DefaultIsInTheHomeFolder) {
    DefaultPrefixInFreshHome home;
    // The default prefix is ".orvane-machine" in HOME, and it is no machine until CreateMachine
    // makes it one.
    EXPECT_EQ(platform::PrefixDir(), home.home() / ".orvane-machine");
    EXPECT_FALSE(platform::IsMachine(platform::PrefixDir()));
    ASSERT_FALSE(platform::CreateMachine(platform::PrefixDir()));
    EXPECT_TRUE(platform::IsMachine(platform::PrefixDir()));
    // A newly created machine has a net.exe under C:\Windows\System32.
    EXPECT_TRUE(fs::exists(platform::HostPath("C:\\Windows\\System32\\net.exe")));
}

// Reading a machine that does not exist answers "not found"; writing into it fails; neither makes
// the machine or anything of it.
TEST(Prefix, MissingMachineAnswersNotFoundAndIsNotMade) {
    DefaultPrefixInFreshHome home;
    CurrentFolderGuard guard;
    TempDir work;
    WriteFile(work.path() / "clip.rm", "x");
    fs::current_path(work.path());

    // With no machine, drive paths map to nothing, yet a relative name still resolves against the
    // host's current folder.
    EXPECT_TRUE(platform::HostPath("C:\\Content\\clip.rm").empty());
    EXPECT_EQ(platform::HostPath("clip.rm"), work.path() / "clip.rm");
    EXPECT_TRUE(platform::FileExists("clip.rm"));
    EXPECT_FALSE(platform::FileExists("C:\\Windows\\System32\\net.exe"));
    EXPECT_FALSE(platform::FindFiles("C:\\*.*"));
    EXPECT_FALSE(platform::DriveReady('c'));
    EXPECT_EQ(platform::CurrentDirectory(), work.path().string());
    std::array<char, 16> buffer{};
    // Answers the default "none", 4 characters, since the machine.ini to read does not exist.
    EXPECT_EQ(platform::GetPrivateProfileString("Drives", "C", "none", buffer.data(), buffer.size(),
                                                (platform::PrefixDir() / "machine.ini").string()),
              4u);
    platform::HKEY key = nullptr;
    EXPECT_EQ(platform::RegOpenKeyEx(platform::HKEY_CURRENT_USER, "Software", &key),
              platform::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(platform::GetSetting("Orvane", "Install", "webcgi", "def"), "def");
    EXPECT_EQ(platform::ServiceCommand("rmserver"), "");

    // True here means an error: no setting can be saved into a machine that is not there.
    EXPECT_TRUE(platform::SaveSetting("Orvane", "Install", "webcgi", "x"));
    EXPECT_NE(platform::RegSetString(platform::HKEY_LOCAL_MACHINE, "Software\\T", "v", "x"),
              platform::ERROR_SUCCESS);
    EXPECT_EQ(platform::MapDrive('d', "/tmp").number, platform::kPathNotFound);
    EXPECT_EQ(platform::MapService("rmserver", "true").number, platform::kPathNotFound);

    // The home folder stays empty: none of the reads or failed writes above made the prefix or
    // anything in it.
    EXPECT_TRUE(fs::is_empty(home.home()));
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
    // size goes in as the buffer's capacity, 512 bytes.
    unsigned long size = data.size();
    unsigned long type = 0;
    ASSERT_EQ(platform::RegQueryValueEx(key, "Programs", &type, data.data(), &size),
              platform::ERROR_SUCCESS);
    platform::RegCloseKey(key);
    EXPECT_EQ(type, platform::REG_SZ);
    const std::string programs(reinterpret_cast<char*>(data.data()));
    // rfind from position 0 tests for a prefix: it gives 0 only when the string starts with that
    // text.
    EXPECT_EQ(programs.rfind("C:\\Documents and Settings\\", 0), 0u) << programs;
    EXPECT_TRUE(fs::is_directory(platform::HostPath(programs))) << programs;
    EXPECT_EQ(platform::HostPath(programs).filename(), "Programs");
}

}  // namespace
