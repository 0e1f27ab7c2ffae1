// Files are written whole: a write that cannot finish leaves the old file byte for byte, and a
// finished one keeps the old file's mode but for the bits its access takes away.
#include "platform/whole_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/profile_string.h"
#include "platform/registry.h"
#include "support/machine_prefix.h"

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::ScopedMachine;
using testing_support::WriteFile;

namespace {

// A system.conf of about 82 KB: a System section and a long MIME-types table.
std::string BigSettings() {
    std::string text =
        "[System]\r\nserveraddress=web:80\r\nbasedir=C:\\Content\r\n[MIME-types]\r\n";
    for (int i = 0; text.size() < 82 * 1024; ++i)
        text += "ext" + std::to_string(i) + "=application/x-type-" + std::to_string(i) + "\r\n";
    return text;
}

// A registry hive of about 82 KB.
std::string BigHive() {
    std::string text = "[Software\\Big]\n";
    for (int i = 0; text.size() < 82 * 1024; ++i)
        text += "value" + std::to_string(i) + "=1:some text of value " + std::to_string(i) + "\n";
    return text;
}

// Runs `write` in a child whose files may not grow beyond `limit` bytes, as on a full disk;
// gives true when the write reported failure there.
bool FailsOnAFullDisk(const std::function<bool()>& write, rlim_t limit) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the process
        const rlimit small{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &small) != 0)
            ::_exit(2);
        ::_exit(write() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The names in a folder, but for the lock files that registry writers leave.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".lock")
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The media's system.conf, a little longer than the one installed.
void MediaSettings(const fs::path& driveC) {
    fs::create_directories(driveC / "media");
    WriteFile(driveC / "media" / "system.conf", BigSettings() + "[More]\r\n");
}

struct FullDiskCase {
    const char* name;
    const char* file;  // below drive C
    std::string (*before)();
    // The write under test; true when it reports success.
    bool (*write)();
    // Puts what the write needs besides the old file below drive C, before the disk is full.
    void (*prepare)(const fs::path& driveC) = nullptr;
};
void PrintTo(const FullDiskCase& c, std::ostream* os) {
    *os << c.name;
}

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDisk, FailedWriteLeavesTheOldFileByteForByte) {
    ScopedMachine machine;
    const fs::path file = machine.driveC() / GetParam().file;
    const std::string before = GetParam().before();
    fs::create_directories(file.parent_path());
    WriteFile(file, before);
    fs::permissions(file, fs::perms(0640));
    if (GetParam().prepare != nullptr)
        GetParam().prepare(machine.driveC());
    const std::vector<std::string> names = Names(file.parent_path());

    EXPECT_TRUE(FailsOnAFullDisk(GetParam().write, 20 * 1024));
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0640));
    EXPECT_EQ(Names(file.parent_path()), names) << "nothing is left beside it";

    // With room on the disk the same write goes through.
    EXPECT_TRUE(GetParam().write());
    EXPECT_NE(ReadFile(file), before);
}

INSTANTIATE_TEST_SUITE_P(
    Writers, FullDisk,
    ::testing::Values(
        FullDiskCase{"profile_string", "system.conf", BigSettings,
                     [] {
                         return platform::WritePrivateProfileString("System", "smtpserver", "mail1",
                                                                    "C:\\system.conf");
                     }},
        FullDiskCase{"text_file", "qmconfig.cfg", BigSettings,
                     [] {
                         const platform::Error err =
                             platform::WriteTextFile("C:\\qmconfig.cfg", BigSettings() + "more");
                         return !err;
                     }},
        FullDiskCase{"registry_hive", "../registry/HKLM.hive", BigHive,
                     [] {
                         return platform::RegSetString(platform::HKEY_LOCAL_MACHINE, "Software\\T",
                                                       "v", "1") == platform::ERROR_SUCCESS;
                     }},
        FullDiskCase{
            "copy_file", "cgi/system.conf", BigSettings,
            [] { return !platform::CopyFile("C:\\media\\system.conf", "C:\\cgi\\system.conf"); },
            MediaSettings},
        FullDiskCase{"copy_folder", "cgi/system.conf", BigSettings,
                     [] { return !platform::CopyFolder("C:\\media", "C:\\cgi"); }, MediaSettings}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FullDisk, TextFileReportsTheDiskFull) {
    ScopedMachine machine;
    const fs::path file = machine.driveC() / "url.url";
    WriteFile(file, "old");
    EXPECT_TRUE(FailsOnAFullDisk(
        [] {
            return platform::WriteTextFile("C:\\url.url", std::string(4096, 'x')).number !=
                   platform::kDiskFull;
        },
        1024))
        << "error 61, Disk full";
    EXPECT_EQ(ReadFile(file), "old");
}

struct ModeCase {
    const char* name;
    int before;  // -1: no file yet
    platform::FileAccess access;
    int after;
};
void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.name;
}

class WholeFileMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(WholeFileMode, KeepsTheModeButForWhatTheAccessTakes) {
    testing_support::TempDir dir;
    const fs::path file = dir.path() / "f.conf";
    if (GetParam().before >= 0) {
        WriteFile(file, "old");
        fs::permissions(file, fs::perms(GetParam().before));
    }
    const mode_t oldMask = ::umask(022);
    const std::error_code ec = platform::WriteWholeFile(file, "new", GetParam().access);
    ::umask(oldMask);
    ASSERT_FALSE(ec) << ec.message();
    EXPECT_EQ(ReadFile(file), "new");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(GetParam().after));
}

using platform::FileAccess;
INSTANTIATE_TEST_SUITE_P(
    Modes, WholeFileMode,
    ::testing::Values(ModeCase{"kept", 0604, FileAccess::AsBefore, 0604},
                      ModeCase{"executable_kept", 0755, FileAccess::AsBefore, 0755},
                      ModeCase{"new_file_gets_the_umask", -1, FileAccess::AsBefore, 0644},
                      ModeCase{"others_lose_read_and_write", 0666, FileAccess::OwnerAndGroup, 0660},
                      ModeCase{"group_and_others_lose_them", 0664, FileAccess::OwnerOnly, 0600},
                      ModeCase{"new_private_file", -1, FileAccess::OwnerAndGroup, 0640},
                      ModeCase{"nothing_added", 0600, FileAccess::OwnerAndGroup, 0600}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WholeFile, WritesThroughALinkAndKeepsTheLink) {
    testing_support::TempDir dir;
    fs::create_directories(dir.path() / "real");
    WriteFile(dir.path() / "real" / "system.conf", "old");
    fs::create_symlink("real/system.conf", dir.path() / "system.conf");
    ASSERT_FALSE(platform::WriteWholeFile(dir.path() / "system.conf", "new"));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "system.conf"));
    EXPECT_EQ(ReadFile(dir.path() / "real" / "system.conf"), "new");
    EXPECT_EQ(Names(dir.path() / "real"), std::vector<std::string>{"system.conf"});
}

TEST(WholeFile, FolderThatCannotTakeTheNewFileIsAnError) {
    testing_support::TempDir dir;
    EXPECT_TRUE(platform::WriteWholeFile(dir.path() / "missing" / "f", "x"));
    fs::create_directories(dir.path() / "folder");
    EXPECT_TRUE(platform::WriteWholeFile(dir.path() / "folder", "x"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "folder"));
}

}  // namespace
