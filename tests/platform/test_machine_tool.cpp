// Machines built with tools/machine, both as a command and as a library, as the installer's
// tests and the demo build them.
#include "tools/machine/machine_tool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "common/m_globals.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "support/machine_prefix.h"

namespace fs = std::filesystem;
using testing_support::ScopedMachine;

namespace {

// Runs the machine command on the current machine; gives its exit status and its output.
std::pair<int, std::string> Machine(const std::string& arguments) {
    // Builds a shell command from MACHINE_PROGRAM and the arguments, with 2>&1 so error messages
    // land in the captured output too; because the shell parses the line, the tests single-quote
    // paths and key names that hold spaces or backslashes.
    const std::string line = std::string(MACHINE_PROGRAM) + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(line.c_str(), "r");
    std::string output;
    char buffer[512];
    // fgets reads at most 511 characters at a time and stops after each newline, so a longer line
    // arrives in several pieces, appended in order.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        output += buffer;
    // pclose waits for the command and gives its wait status, which WEXITSTATUS below turns into
    // the plain exit code, e.g. 2 for an unknown command.
    const int status = ::pclose(pipe);
    // Only the one trailing newline is dropped, so a one-line answer such as "8080\n" compares
    // equal to "8080"; newlines between lines stay.
    if (!output.empty() && output.back() == '\n')
        output.pop_back();
    return {WEXITSTATUS(status), output};
}

// A depth-first search of `folder` for `name`, in listing order, files before sub-folders.
std::string Find(const std::string& folder, const std::string& name) {
    // Lists every entry of the folder; if the listing fails, as for a missing folder, that branch
    // of the search gives "" rather than an error.
    const auto entries = platform::FindFiles(folder + "\\*.*");
    if (!entries)
        return "";
    std::vector<std::string> subfolders;
    for (const auto& e : *entries) {
        // The self and parent entries are skipped, or the search would descend into them forever.
        if (e.name == "." || e.name == "..")
            continue;
        // Matching goes through MatchesPattern, so case can differ: the test looks for
        // "RMSERVER.EXE" and gets the entry's own spelling "rmserver.exe" back.
        if (platform::MatchesPattern(e.name, name))
            return folder + "\\" + e.name;
        // Sub-folders are only collected here and searched after every entry of this folder has
        // been checked, so a match in the folder itself wins over one deeper down.
        if (e.attributes & platform::FILE_ATTRIBUTE_DIRECTORY)
            subfolders.push_back(e.name);
    }
    for (const auto& sub : subfolders) {
        if (auto hit = Find(folder + "\\" + sub, name); !hit.empty())
            return hit;
    }
    return "";
}

// Gives the name of the first sub-key (index 0) under the server's key, which the next test reads
// as the staged version; "" when the key cannot be opened.
std::string FirstApacheVersion() {
    platform::HKEY key = nullptr;
    if (platform::RegOpenKeyEx(platform::HKEY_LOCAL_MACHINE, "Software\\Apache Group\\Apache\\",
                               &key) != platform::ERROR_SUCCESS) {
        return "";
    }
    // Zero-filled, so the result is "" whenever nothing is written into it.
    char name[255] = {};
    platform::RegEnumKey(key, 0, name, sizeof name);
    platform::RegCloseKey(key);
    return name;
}

TEST(MachineCommand, BuildsAMachineWithApacheAndTheStreamingServerThatCanBeFound) {
    ScopedMachine machine;
    // Order matters: create makes the machine that the two stage commands then fill; ASSERT stops
    // the test at the first step that fails.
    ASSERT_EQ(Machine("create").first, 0);
    ASSERT_EQ(Machine("stage-apache").first, 0);
    ASSERT_EQ(Machine("stage-streaming-server").first, 0);

    EXPECT_EQ(Find("C:\\Program Files", "RMSERVER.EXE"),
              "C:\\Program Files\\Real\\Helix Server\\Bin\\rmserver.exe");
    const std::string version = FirstApacheVersion();
    EXPECT_EQ(version, "1.3.20");
    const std::string serverRoot =
        ReadRegString(platform::HKEY_LOCAL_MACHINE,
                      "Software\\Apache Group\\Apache\\" + version + "\\", "ServerRoot");
    EXPECT_EQ(serverRoot, "C:\\Program Files\\Apache Group\\Apache");
    EXPECT_TRUE(platform::FolderExists(serverRoot + "\\htdocs"));
    EXPECT_TRUE(platform::FolderExists(serverRoot + "\\cgi-bin"));
}

TEST(MachineCommand, SetsAndGetsRegistryValuesAndSeesTheSettingsOfOtherPrograms) {
    ScopedMachine machine;
    // An empty output with exit 0 shows that set prints nothing on success; the single quotes keep
    // the space and backslashes of the key path intact through the shell.
    EXPECT_EQ(Machine("reg set HKLM 'Software\\Apache Group\\Apache\\2.0' ServerRoot 'D:\\Web'"),
              std::make_pair(0, std::string()));
    EXPECT_EQ(ReadRegString(platform::HKEY_LOCAL_MACHINE, "Software\\Apache Group\\Apache\\2.0",
                            "ServerRoot"),
              "D:\\Web");
    // The root may be spelt short and in lower case ("hkcu") or in full, and both reach the same
    // key; the DWORD comes back from get as decimal text.
    EXPECT_EQ(Machine("reg set-dword hkcu Software\\X Port 8080").first, 0);
    EXPECT_EQ(Machine("reg get HKEY_CURRENT_USER Software\\X Port"),
              std::make_pair(0, std::string("8080")));
    // Exit codes tell outcomes apart: 1 for a value that is not there, 2 for an unknown root such
    // as HKXX.
    EXPECT_EQ(Machine("reg get HKCU Software\\X Missing").first, 1);
    EXPECT_EQ(Machine("reg get HKXX Software\\X Port").first, 2);

    // SaveSetting gives an error value that is false on success; the command then finds the
    // setting under the per-program settings key in HKEY_CURRENT_USER, so both see one registry.
    ASSERT_FALSE(platform::SaveSetting("TAVIK", "Uninstall", "webcgi", "C:\\Apache\\cgi-bin"));
    EXPECT_EQ(
        Machine("reg get HKCU 'Software\\VB and VBA Program Settings\\TAVIK\\Uninstall' webcgi"),
        std::make_pair(0, std::string("C:\\Apache\\cgi-bin")));
}

TEST(MachineCommand, MapsDrivesAndUsesTheGivenPrefix) {
    ScopedMachine machine;
    testing_support::TempDir other;
    testing_support::TempDir media;
    const std::string mapDrive =
        "--prefix '" + other.path().string() + "' map-drive D '" + media.path().string() + "'";
    // A prefix that is not a machine is not made one by any command but create.
    EXPECT_EQ(Machine(mapDrive).first, 1);
    // The failed command left the other prefix folder exactly as empty as it was.
    EXPECT_TRUE(fs::is_empty(other.path()));
    ASSERT_EQ(Machine("--prefix '" + other.path().string() + "' create").first, 0);
    ASSERT_EQ(Machine(mapDrive).first, 0);
    // The path command maps a drive path inside the given prefix: "d:\Setup" on the drive D just
    // mapped becomes the media folder's "Setup", with the lower-case drive letter accepted.
    EXPECT_EQ(Machine("--prefix '" + other.path().string() + "' path 'd:\\Setup'").second,
              (media.path() / "Setup").string());
    EXPECT_TRUE(fs::exists(other.path() / "machine.ini"));
    EXPECT_FALSE(platform::DriveReady('d'));  // the current machine is another one
    // An unknown command exits with 2, the same code as an unknown registry root.
    EXPECT_EQ(Machine("bogus").first, 2);
}

TEST(MachineLibrary, StagesApacheWhereverItsRootIs) {
    ScopedMachine machine;
    // The library calls give an error value that is false on success; the root is passed with a
    // trailing backslash here.
    ASSERT_FALSE(machine_tool::StageApache("C:\\Apache\\", "1.3.27"));
    ASSERT_FALSE(machine_tool::StageStreamingServer("C:\\Program Files\\RealServer"));
    // The registry keeps the root exactly as passed, backslash and all, while the folders
    // themselves are made on the host below drive C.
    EXPECT_EQ(machine_tool::GetValue(platform::HKEY_LOCAL_MACHINE,
                                     "Software\\Apache Group\\Apache\\1.3.27", "ServerRoot"),
              "C:\\Apache\\");
    EXPECT_TRUE(fs::is_directory(machine.driveC() / "Apache" / "htdocs"));
    EXPECT_TRUE(fs::is_directory(machine.driveC() / "Apache" / "cgi-bin"));
    EXPECT_TRUE(platform::FileExists("C:\\Program Files\\RealServer\\Bin\\rmserver.exe"));
    // An empty version is refused, with kInvalidArgument as the error's number.
    EXPECT_EQ(machine_tool::StageApache("C:\\Apache", "").number, platform::kInvalidArgument);
    // GetValue gives a value testable as a bool, false for a key that does not exist.
    EXPECT_FALSE(machine_tool::GetValue(platform::HKEY_LOCAL_MACHINE, "Software\\None", "x"));
}

}  // namespace
