// Files are written whole: a write that cannot finish leaves the old file byte for byte, and a
// finished one keeps the old file's mode but for the bits its access takes away.
#include "platform/whole_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/m_globals.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/profile_string.h"
#include "platform/registry.h"
#include "platform/shortcut.h"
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
    // No old file: the write makes `file`, and a failed one leaves nothing where it would be.
    bool fresh = false;
};
void PrintTo(const FullDiskCase& c, std::ostream* os) {
    *os << c.name;
}

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDisk, FailedWriteLeavesTheOldFileByteForByte) {
    ScopedMachine machine;
    const fs::path file = machine.driveC() / GetParam().file;
    const std::string before = GetParam().before();
    if (!GetParam().fresh) {
        fs::create_directories(file.parent_path());
        WriteFile(file, before);
        fs::permissions(file, fs::perms(0640));
    }
    if (GetParam().prepare != nullptr)
        GetParam().prepare(machine.driveC());
    const std::vector<std::string> names =
        GetParam().fresh ? std::vector<std::string>() : Names(file.parent_path());

    EXPECT_TRUE(FailsOnAFullDisk(GetParam().write, 20 * 1024));
    if (GetParam().fresh) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(file))) << "no half-written new file";
    } else {
        EXPECT_EQ(ReadFile(file), before);
        EXPECT_EQ(fs::status(file).permissions(), fs::perms(0640));
    }
    if (fs::exists(file.parent_path())) {
        EXPECT_EQ(Names(file.parent_path()), names) << "nothing is left beside it";
    }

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
                     [] { return !platform::CopyFolder("C:\\media", "C:\\cgi"); }, MediaSettings},
        FullDiskCase{
            "copy_to_a_new_file", "cgi/system.conf", BigSettings,
            [] { return !platform::CopyFile("C:\\media\\system.conf", "C:\\cgi\\system.conf"); },
            [](const fs::path& driveC) {
                MediaSettings(driveC);
                fs::create_directories(driveC / "cgi");
            },
            true},
        FullDiskCase{"copy_to_a_new_folder", "cgi/system.conf", BigSettings,
                     [] { return !platform::CopyFolder("C:\\media", "C:\\cgi"); }, MediaSettings,
                     true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FullDisk, WritesAndCopiesReportTheDiskFull) {
    ScopedMachine machine;
    const fs::path file = machine.driveC() / "url.url";
    WriteFile(file, "old");
    WriteFile(machine.driveC() / "big.txt", std::string(4096, 'x'));
    const std::vector<std::pair<const char*, std::function<platform::Error()>>> writes = {
        {"text file",
         [] { return platform::WriteTextFile("C:\\url.url", std::string(4096, 'x')); }},
        {"copy over a file", [] { return platform::CopyFile("C:\\big.txt", "C:\\url.url"); }},
        {"copy to a new file", [] { return platform::CopyFile("C:\\big.txt", "C:\\new.txt"); }},
    };
    for (const auto& [what, write] : writes) {
        const std::function<platform::Error()>& run = write;
        EXPECT_TRUE(FailsOnAFullDisk([&run] { return run().number != platform::kDiskFull; }, 1024))
            << what << ": error 61, Disk full";
    }
    EXPECT_EQ(ReadFile(file), "old");
    EXPECT_FALSE(fs::exists(machine.driveC() / "new.txt"));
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

// Ids of users and groups that no account needs: the tests run as root and act as these.
constexpr uid_t kUser = 4241;
constexpr gid_t kGroup = 4242;
constexpr uid_t kNobody = 65534;

struct Owner {
    uid_t uid;
    gid_t gid;
    mode_t mode;
};
bool operator==(const Owner& a, const Owner& b) {
    return a.uid == b.uid && a.gid == b.gid && a.mode == b.mode;
}
void PrintTo(const Owner& o, std::ostream* os) {
    *os << o.uid << ":" << o.gid << " 0" << std::oct << o.mode << std::dec;
}

Owner OwnerOf(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return {static_cast<uid_t>(-1), static_cast<gid_t>(-1), 0};
    return {st.st_uid, st.st_gid, st.st_mode & 07777};
}

void Give(const fs::path& file, Owner owner) {
    ASSERT_EQ(::chown(file.c_str(), owner.uid, owner.gid), 0) << file;
    ASSERT_EQ(::chmod(file.c_str(), owner.mode), 0) << file;
}

// Runs `argv` and gives its wait status; `inChild` runs in the child just before the program.
int RunProgram(const std::vector<std::string>& argv, const std::function<void()>& inChild = {}) {
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (inChild)
            inChild();
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// The machine program on `prefix`, run as user `uid` with group `gid` and, when `groups` is not
// empty, those supplementary groups.
int MachineAs(uid_t uid, gid_t gid, const std::string& groups, const fs::path& prefix,
              const std::vector<std::string>& command) {
    std::vector<std::string> argv = {"setpriv",
                                     "--reuid=" + std::to_string(uid),
                                     "--regid=" + std::to_string(gid),
                                     groups.empty() ? "--clear-groups" : "--groups=" + groups,
                                     MACHINE_PROGRAM,
                                     "--prefix",
                                     prefix.string()};
    argv.insert(argv.end(), command.begin(), command.end());
    return RunProgram(argv);
}

const std::vector<std::string> kMapService = {"map-service", "svc", "cmd"};
const std::vector<std::string> kRegSet = {"reg", "set", "HKLM", "Software\\T", "v", "1"};

struct AsUserCase {
    const char* name;
    const char* file;  // below the prefix
    Owner folder;      // the file's folder
    Owner before;
    const char* groups;  // the user's supplementary groups
    const std::vector<std::string>* command;
    bool written;  // else the write fails and leaves the file as it was
};
void PrintTo(const AsUserCase& c, std::ostream* os) {
    *os << c.name;
}

class WriteAsAnotherUser : public ::testing::TestWithParam<AsUserCase> {};

// The file is written where the user may write it, and keeps its owner, group and mode whether it
// is replaced or written in place; where the user may not write or read it, it is left alone.
TEST_P(WriteAsAnotherUser, KeepsTheFilesOwnerGroupAndModeOrLeavesItAlone) {
    const AsUserCase& c = GetParam();
    ScopedMachine machine;
    const fs::path file = machine.path() / c.file;
    Give(machine.path(), {0, 0, 0755});
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        Give(entry.path(), {c.folder.uid, c.folder.gid, 0644});
    Give(file.parent_path(), c.folder);
    WriteFile(file, "[Services]\r\nold=1\r\n");
    Give(file, c.before);
    const std::vector<std::string> names = Names(file.parent_path());

    const int status = MachineAs(kUser, kUser, c.groups, machine.path(), *c.command);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status) == 0, c.written);
    const std::string after = ReadFile(file);
    if (c.written) {
        EXPECT_NE(after.find("old=1"), std::string::npos) << after;
        EXPECT_NE(after.find(c.command == &kMapService ? "svc=cmd" : "v="), std::string::npos);
    } else {
        EXPECT_EQ(after, "[Services]\r\nold=1\r\n");
    }
    EXPECT_EQ(OwnerOf(file), c.before);
    EXPECT_EQ(Names(file.parent_path()), names) << "nothing is left beside it";
}

INSTANTIATE_TEST_SUITE_P(Permissions, WriteAsAnotherUser,
                         ::testing::Values(AsUserCase{"group_member_that_is_not_the_owner",
                                                      "machine.ini",
                                                      {kUser, kUser, 0755},
                                                      {0, kGroup, 0660},
                                                      "4242",
                                                      &kMapService,
                                                      true},
                                           AsUserCase{"file_that_may_not_be_written",
                                                      "machine.ini",
                                                      {kUser, kUser, 0755},
                                                      {0, 0, 0644},
                                                      "",
                                                      &kMapService,
                                                      false},
                                           AsUserCase{"folder_that_may_not_be_written",
                                                      "machine.ini",
                                                      {0, 0, 0755},
                                                      {0, 0, 0666},
                                                      "",
                                                      &kMapService,
                                                      true},
                                           AsUserCase{"machine_ini_that_may_not_be_read",
                                                      "machine.ini",
                                                      {kUser, kUser, 0755},
                                                      {kUser, kUser, 0200},
                                                      "",
                                                      &kMapService,
                                                      false},
                                           AsUserCase{"hive_that_may_not_be_read",
                                                      "registry/HKLM.hive",
                                                      {kUser, kUser, 0755},
                                                      {kUser, kUser, 0200},
                                                      "",
                                                      &kRegSet,
                                                      false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A POSIX ACL as the kernel keeps it in system.posix_acl_access: a version, then entries of a
// tag, permissions and an id.
std::string Acl(std::initializer_list<std::array<std::uint32_t, 3>> entries) {
    std::string acl;
    auto put = [&acl](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            acl += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    put(2, 4);
    for (const auto& [tag, perm, id] : entries) {
        put(tag, 2);
        put(perm, 2);
        put(id, 4);
    }
    return acl;
}

std::string Attribute(const fs::path& file, const char* name) {
    std::string value(256, '\0');
    const ssize_t n = ::getxattr(file.c_str(), name, value.data(), value.size());
    return n < 0 ? "<none>" : value.substr(0, static_cast<std::size_t>(n));
}

TEST(WholeFile, AReplacementCarriesOwnerGroupModeAclAndAttributes) {
    testing_support::TempDir dir;
    const fs::path file = dir.path() / "system.conf";
    WriteFile(file, "old");
    Give(file, {kUser, kGroup, 0640});
    // The owner reads and writes, the group and user 4243 read, no one else.
    const std::string acl =
        Acl({{0x01, 6, ~0u}, {0x02, 4, 4243}, {0x04, 4, ~0u}, {0x10, 4, ~0u}, {0x20, 0, ~0u}});
    ASSERT_EQ(::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0);
    ASSERT_EQ(::setxattr(file.c_str(), "user.origin", "media", 5, 0), 0);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    const ino_t oldInode = st.st_ino;

    ASSERT_FALSE(platform::WriteWholeFile(file, "new"));
    EXPECT_EQ(ReadFile(file), "new");
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_NE(st.st_ino, oldInode) << "a new file took the old one's place";
    EXPECT_EQ(OwnerOf(file), (Owner{kUser, kGroup, 0640}));
    EXPECT_EQ(Attribute(file, "system.posix_acl_access"), acl);
    EXPECT_EQ(Attribute(file, "user.origin"), "media");

    // A folder whose default ACL lets another user in gives the new file no more than the old
    // one had.
    const fs::path shared = dir.path() / "shared";
    fs::create_directories(shared);
    WriteFile(shared / "system.conf", "old");
    fs::permissions(shared / "system.conf", fs::perms(0600));
    ASSERT_EQ(::setxattr(shared.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0), 0);
    ASSERT_FALSE(platform::WriteWholeFile(shared / "system.conf", "new"));
    EXPECT_EQ(ReadFile(shared / "system.conf"), "new");
    EXPECT_EQ(Attribute(shared / "system.conf", "system.posix_acl_access"), "<none>");
    EXPECT_EQ(OwnerOf(shared / "system.conf").mode, 0600u);
}

struct DefaultAclCase {
    const char* name;
    // Writes the new file `name` in the folder `folder`; true when it reports success.
    bool (*write)(const fs::path& folder, const std::string& name);
    mode_t requested;       // the mode the file is made with (a copy: its source's)
    mode_t othersKeep = 7;  // what the write's access leaves the other users
};
void PrintTo(const DefaultAclCase& c, std::ostream* os) {
    *os << c.name;
}

class NewFileInAFolderWithADefaultAcl : public ::testing::TestWithParam<DefaultAclCase> {};

// A new file gets what the folder gives any file made there with the same mode (the kernel masks
// the mode with the default ACL and ignores the umask), less the other users' bits that the
// write's access takes away.
TEST_P(NewFileInAFolderWithADefaultAcl, GetsWhatTheFolderGivesAnyNewFile) {
    testing_support::TempDir dir;
    const fs::path folder = dir.path() / "shared";
    fs::create_directories(folder);
    WriteFile(dir.path() / "source.txt", "copied");
    fs::permissions(dir.path() / "source.txt", fs::perms(0644));
    // Owner all, owning group read, group 4242 read and write, mask all, others nothing.
    const std::string acl =
        Acl({{0x01, 7, ~0u}, {0x04, 5, ~0u}, {0x08, 6, kGroup}, {0x10, 7, ~0u}, {0x20, 0, ~0u}});
    ASSERT_EQ(::setxattr(folder.c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0), 0);
    const mode_t oldMask = ::umask(022);
    const int made =
        ::open((folder / "made").c_str(), O_WRONLY | O_CREAT | O_EXCL, GetParam().requested);
    const bool written = GetParam().write(folder, "new");
    ::umask(oldMask);
    ASSERT_GE(made, 0);
    ::close(made);
    ASSERT_TRUE(written);
    const mode_t others = ~static_cast<mode_t>(07) | GetParam().othersKeep;
    ASSERT_EQ(::chmod((folder / "made").c_str(), OwnerOf(folder / "made").mode & others), 0);
    EXPECT_EQ(Attribute(folder / "new", "system.posix_acl_access"),
              Attribute(folder / "made", "system.posix_acl_access"));
    EXPECT_EQ(OwnerOf(folder / "new").mode, OwnerOf(folder / "made").mode);
    if ((GetParam().requested & 020) != 0) {
        EXPECT_EQ(OwnerOf(folder / "new").mode & 070, 060u) << "the group class may write";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Writers, NewFileInAFolderWithADefaultAcl,
    ::testing::Values(DefaultAclCase{"text_file",
                                     [](const fs::path& folder, const std::string& name) {
                                         return !platform::WriteTextFile((folder / name).string(),
                                                                         "text");
                                     },
                                     0666},
                      DefaultAclCase{"shortcut",
                                     [](const fs::path& folder, const std::string& name) {
                                         return !platform::SaveShortcut((folder / name).string(),
                                                                        "Editor", "C:\\config.exe",
                                                                        "C:\\");
                                     },
                                     0666},
                      DefaultAclCase{"settings_file",
                                     [](const fs::path& folder, const std::string& name) {
                                         return WriteIniValue("System", "smtpserver", "mail",
                                                              (folder / name).string());
                                     },
                                     0666, 0},
                      DefaultAclCase{"copy",
                                     [](const fs::path& folder, const std::string& name) {
                                         return !platform::CopyFile(
                                             (folder.parent_path() / "source.txt").string(),
                                             (folder / name).string());
                                     },
                                     0644}),
    [](const auto& info) { return std::string(info.param.name); });

struct InPlaceCase {
    const char* name;
    // Makes the file and gives what else must see the new content, or an empty path.
    fs::path (*arrange)(const fs::path& dir, const fs::path& file);
    std::size_t nameLength;
};
void PrintTo(const InPlaceCase& c, std::ostream* os) {
    *os << c.name;
}

class InPlace : public ::testing::TestWithParam<InPlaceCase> {};

TEST_P(InPlace, WritesTheOldFileWhereANewOneCannotTakeItsPlace) {
    testing_support::TempDir dir;
    const fs::path file = dir.path() / std::string(GetParam().nameLength, 'n');
    WriteFile(file, "old content");
    fs::permissions(file, fs::perms(0666));
    const fs::path alsoSees = GetParam().arrange(dir.path(), file);
    ASSERT_FALSE(platform::WriteWholeFile(file, "new", FileAccess::OwnerAndGroup));
    EXPECT_EQ(ReadFile(file), "new");
    EXPECT_EQ(OwnerOf(file).mode, 0660u) << "other users lose their bits in place too";
    if (!alsoSees.empty()) {
        EXPECT_EQ(ReadFile(alsoSees), "new");
    }
    EXPECT_EQ(Names(dir.path()).size(), alsoSees.empty() ? 1u : 2u) << "nothing beside it";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InPlace,
    ::testing::Values(InPlaceCase{"other_hard_link",
                                  [](const fs::path& dir, const fs::path& file) {
                                      fs::create_hard_link(file, dir / "other");
                                      return dir / "other";
                                  },
                                  8},
                      InPlaceCase{"name_of_248_bytes",
                                  [](const fs::path&, const fs::path&) { return fs::path(); },
                                  248}),
    [](const auto& info) { return std::string(info.param.name); });

// A file system of its own for one test, mounted in a mount namespace that the test process
// takes for itself, so that no other process sees it; the programs that the test runs do.
class SmallDisk {
public:
    SmallDisk(const char* type, const std::string& options) {
        static const bool ownMounts =
            ::unshare(CLONE_NEWNS) == 0 &&
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        mounted_ = ownMounts && ::mount(type, dir_.path().c_str(), type, 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_)
            ::umount2(dir_.path().c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const fs::path& path() const { return dir_.path(); }

    // Takes every free block, then every free inode.
    void Fill() {
        const std::string block(4096, 'f');
        const int room = ::open((path() / "room.fill").c_str(), O_WRONLY | O_CREAT, 0644);
        while (room >= 0 && ::write(room, block.data(), block.size()) > 0) {
        }
        ::close(room);
        for (int n = 0;; ++n) {
            const fs::path inode = path() / ("inode" + std::to_string(n) + ".fill");
            const int fd = ::open(inode.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd < 0)
                break;
            ::close(fd);
        }
    }
    // Gives back what Fill took.
    void Empty() {
        for (const auto& entry : fs::directory_iterator(path())) {
            if (entry.path().extension() == ".fill")
                fs::remove(entry.path());
        }
    }

private:
    testing_support::TempDir dir_;
    bool mounted_ = false;
};

struct NoInodeCase {
    const char* name;
    // Makes the file on `disk` and gives it.
    fs::path (*arrange)(const fs::path& disk);
    // The write under test; true when it reports success.
    bool (*write)(const fs::path& disk);
    // True when the keys that were there before it still read.
    bool (*keysRead)(const fs::path& disk);
};
void PrintTo(const NoInodeCase& c, std::ostream* os) {
    *os << c.name;
}

int ExitCode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int Machine(const fs::path& disk, std::vector<std::string> command) {
    command.insert(command.begin(), {MACHINE_PROGRAM, "--prefix", (disk / "m").string()});
    return ExitCode(RunProgram(command));
}

class NoFreeInode : public ::testing::TestWithParam<NoInodeCase> {};

// Where the new file of a whole write cannot be made, the write fails and the old file stays as
// it was: it is not written in place, where a disk without room would cut it.
TEST_P(NoFreeInode, TheWriteFailsAndLeavesTheFileByteForByte) {
    SmallDisk disk("tmpfs", "size=2m,nr_inodes=64,mode=0755");
    ASSERT_TRUE(disk.mounted());
    const fs::path file = GetParam().arrange(disk.path());
    const std::string before = ReadFile(file);
    const std::vector<std::string> names = Names(file.parent_path());
    ASSERT_TRUE(GetParam().keysRead(disk.path()));

    disk.Fill();
    EXPECT_FALSE(GetParam().write(disk.path()));
    const std::string after = ReadFile(file);
    EXPECT_TRUE(after == before) << after.size() << " bytes of " << before.size();
    EXPECT_TRUE(GetParam().keysRead(disk.path()));
    EXPECT_EQ(Names(file.parent_path()), names) << "nothing is left beside it";

    disk.Empty();
    EXPECT_TRUE(GetParam().write(disk.path()));
    EXPECT_TRUE(GetParam().keysRead(disk.path()));
}

const std::string kApacheKey = "Software\\Apache Group\\Apache\\1.3.27";

INSTANTIATE_TEST_SUITE_P(
    Writers, NoFreeInode,
    ::testing::Values(
        NoInodeCase{
            "machine_reg_set",
            [](const fs::path& disk) {
                EXPECT_FALSE(platform::CreateMachine(disk / "m"));
                EXPECT_EQ(Machine(disk, {"reg", "set", "HKLM", "Software\\AAA", "Small", "x"}), 0);
                EXPECT_EQ(
                    Machine(disk, {"reg", "set", "HKLM", kApacheKey, "ServerRoot", "C:\\Apache"}),
                    0);
                return disk / "m" / "registry" / "HKLM.hive";
            },
            [](const fs::path& disk) {
                return Machine(disk, {"reg", "set", "HKLM", "Software\\AAA", "Big",
                                      std::string(20000, 'x')}) == 0;
            },
            [](const fs::path& disk) {
                return Machine(disk, {"reg", "get", "HKLM", "Software\\AAA", "Small"}) == 0 &&
                       Machine(disk, {"reg", "get", "HKLM", kApacheKey, "ServerRoot"}) == 0;
            }},
        NoInodeCase{"write_ini_value",
                    [](const fs::path& disk) {
                        fs::create_directories(disk / "cgi");
                        WriteFile(disk / "cgi" / "system.conf",
                                  BigSettings() + "[Associated-Real]\r\next=rm ram\r\n");
                        return disk / "cgi" / "system.conf";
                    },
                    [](const fs::path& disk) {
                        return WriteIniValue("System", "smtpserver", std::string(20000, 'x'),
                                             (disk / "cgi" / "system.conf").string());
                    },
                    [](const fs::path& disk) {
                        const std::string file = (disk / "cgi" / "system.conf").string();
                        return ReadIniValue("System", "serveraddress", "", file) == "web:80" &&
                               ReadIniValue("Associated-Real", "ext", "", file) == "rm ram";
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// An attribute that the new file cannot be given for want of room fails the write as well: the
// old file is not written in place instead, and keeps its content and its attribute.
TEST(NoFreeInode, AnAttributeWithoutRoomFailsTheWrite) {
    SmallDisk disk("tmpfs", "size=2m,nr_inodes=16,mode=0755");
    ASSERT_TRUE(disk.mounted());
    const fs::path file = disk.path() / "system.conf";
    WriteFile(file, BigSettings());
    // Extended attributes take their room from what the inodes left.
    const std::string origin(3000, 'm');
    ASSERT_EQ(::setxattr(file.c_str(), "user.origin", origin.data(), origin.size(), 0), 0);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    const ino_t inode = st.st_ino;
    const auto originOf = [&file] {
        std::string value(4096, '\0');
        const ssize_t n = ::getxattr(file.c_str(), "user.origin", value.data(), value.size());
        return n < 0 ? std::string("<none>") : value.substr(0, static_cast<std::size_t>(n));
    };
    int fillers = 0;
    for (;; ++fillers) {
        const fs::path filler = disk.path() / ("inode" + std::to_string(fillers) + ".fill");
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0)
            break;
        ::close(fd);
    }
    ASSERT_GT(fillers, 0);
    fs::remove(disk.path() / "inode0.fill");  // room for the new file, none for its attribute
    const std::vector<std::string> names = Names(disk.path());

    EXPECT_TRUE(platform::WriteWholeFile(file, "new"));
    EXPECT_TRUE(ReadFile(file) == BigSettings());
    EXPECT_EQ(originOf(), origin);
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, inode);
    EXPECT_EQ(Names(disk.path()), names) << "nothing is left beside it";

    disk.Empty();
    EXPECT_FALSE(platform::WriteWholeFile(file, "new"));
    EXPECT_EQ(ReadFile(file), "new");
    EXPECT_EQ(originOf(), origin);
}

struct InPlaceLimitCase {
    const char* name;
    const char* fileSystem;  // mounted for the test
    bool full;               // the disk is filled before the write
    rlim_t sizeLimit;        // the program's RLIMIT_FSIZE
    // The writer is a member of the file's group, not its owner, in a folder it may not write;
    // else the file has a second hard link. Either keeps the file where it is.
    bool groupMember;
};
void PrintTo(const InPlaceLimitCase& c, std::ostream* os) {
    *os << c.name;
}

class InPlaceLimit : public ::testing::TestWithParam<InPlaceLimitCase> {};

// An in-place write makes sure of the room for its new length before it changes a byte: where it
// cannot have it, the program's write fails and the file (and its other name) stays as it was.
TEST_P(InPlaceLimit, TheWriteFailsBeforeItChangesAByte) {
    const InPlaceLimitCase& c = GetParam();
    SmallDisk disk(c.fileSystem, std::string(c.fileSystem) == "tmpfs"
                                     ? "size=2m,nr_inodes=64,mode=0755"
                                     : "mode=0755");
    ASSERT_TRUE(disk.mounted());
    const fs::path prefix = disk.path() / "m";
    ASSERT_FALSE(platform::CreateMachine(prefix));
    const fs::path ini = prefix / "machine.ini";
    if (c.groupMember) {
        Give(prefix, {0, 0, 0755});
        Give(ini, {0, kGroup, 0660});
    } else {
        fs::create_hard_link(ini, disk.path() / "other-name.ini");
    }
    const std::string before = ReadFile(ini);
    const Owner owner = OwnerOf(ini);
    const std::vector<std::string> names = Names(prefix);
    const std::string command = std::string(9000, 'x');
    const auto run = [&](rlim_t limit) {
        std::vector<std::string> argv = {MACHINE_PROGRAM, "--prefix", prefix.string(),
                                         "map-service",   "svc",      command};
        if (c.groupMember) {
            argv.insert(argv.begin(), {"setpriv", "--reuid=" + std::to_string(kUser),
                                       "--regid=" + std::to_string(kUser), "--groups=4242"});
        }
        return ExitCode(RunProgram(argv, [limit] {
            ::signal(SIGXFSZ, SIG_DFL);
            const rlimit small{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &small);
        }));
    };

    if (c.full)
        disk.Fill();
    EXPECT_NE(run(c.sizeLimit), 0);
    EXPECT_EQ(ReadFile(ini), before);
    if (!c.groupMember) {
        EXPECT_EQ(ReadFile(disk.path() / "other-name.ini"), before);
    }
    EXPECT_EQ(OwnerOf(ini), owner);
    EXPECT_EQ(Names(prefix), names) << "nothing is left beside it";

    disk.Empty();
    EXPECT_EQ(run(RLIM_INFINITY), 0);
    EXPECT_NE(ReadFile(ini).find("svc=" + command), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InPlaceLimit,
    ::testing::Values(
        InPlaceLimitCase{"second_hard_link_under_a_size_limit", "tmpfs", false, 6 * 1024, false},
        InPlaceLimitCase{"second_hard_link_where_nothing_can_be_reserved", "ramfs", false, 6 * 1024,
                         false},
        InPlaceLimitCase{"second_hard_link_on_a_full_disk", "tmpfs", true, RLIM_INFINITY, false},
        InPlaceLimitCase{"group_member_on_a_full_disk", "tmpfs", true, RLIM_INFINITY, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A settings file of about 5 KB with a second name, written in place under a file-size limit of
// 6 KB (`ulimit -f 6`): a key's long value fails the write, and every table after it stays.
TEST(InPlaceLimit, WriteIniValueUnderASizeLimitLeavesTheFile) {
    testing_support::TempDir dir;
    const fs::path file = dir.path() / "system.conf";
    std::string before = "[System]\r\nserveraddress=web:80\r\n[MIME-types]\r\n";
    for (int i = 0; before.size() < 5000; ++i)
        before += "ext" + std::to_string(i) + "=application/x-type-" + std::to_string(i) + "\r\n";
    before += "[Associated-Real]\r\next=rm ram\r\n";
    WriteFile(file, before);
    fs::create_hard_link(file, dir.path() / "other-name.conf");
    const std::string value(9000, 'x');

    EXPECT_TRUE(FailsOnAFullDisk(
        [&] { return WriteIniValue("System", "serveraddress", value, file.string()); }, 6 * 1024));
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_EQ(ReadFile(dir.path() / "other-name.conf"), before);

    EXPECT_TRUE(WriteIniValue("System", "serveraddress", value, file.string()));
    EXPECT_EQ(ReadIniValue("Associated-Real", "ext", "", file.string()), "rm ram");
    EXPECT_EQ(ReadFile(dir.path() / "other-name.conf"), ReadFile(file));
}

TEST(WholeFile, ANewFileWithANameOf248BytesIsMade) {
    testing_support::TempDir dir;
    const fs::path file = dir.path() / std::string(248, 'n');
    ASSERT_FALSE(platform::WriteWholeFile(file, "new"));
    EXPECT_EQ(ReadFile(file), "new");
}

// The new files in `folder`, with their modes.
std::vector<std::pair<std::string, mode_t>> NewFiles(const fs::path& folder) {
    std::vector<std::pair<std::string, mode_t>> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".") && name.ends_with(".new"))
            found.emplace_back(name, OwnerOf(entry.path()).mode);
    }
    return found;
}

// A writer killed during its write leaves a new file that only its owner may read, and the next
// write of the file removes it; a new file that a writer still holds (its lock) stays.
TEST(WholeFile, AKilledWritersFileIsPrivateAndTheNextWriteRemovesIt) {
    testing_support::TempDir dir;
    const fs::path file = dir.path() / "system.conf";
    WriteFile(file, "old");
    fs::permissions(file, fs::perms(0644));
    const pid_t writer = ::fork();
    if (writer == 0) {
        const std::string big(256u << 20, 'x');
        ::_exit(platform::WriteWholeFile(file, big) ? 1 : 0);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (NewFiles(dir.path()).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    const auto left = NewFiles(dir.path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].second, 0600u) << "its owner's alone while it is written";
    EXPECT_EQ(ReadFile(file), "old");

    // One of a writer that still runs, whatever process id its name holds.
    const std::string running = ".system.conf." + std::to_string(writer) + ".7.new";
    WriteFile(dir.path() / running, "");
    const int held = ::open((dir.path() / running).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    ASSERT_FALSE(platform::WriteWholeFile(file, "new"));
    EXPECT_EQ(ReadFile(file), "new");
    EXPECT_EQ(NewFiles(dir.path()), (std::vector<std::pair<std::string, mode_t>>{
                                        {running, OwnerOf(dir.path() / running).mode}}));

    // A copy into the folder removes what the dead writer left beside any of its files.
    const std::string another = ".readme.txt." + std::to_string(writer) + ".0.new";
    WriteFile(dir.path() / another, "part");
    ASSERT_FALSE(platform::CopyWholeFile(file, dir.path() / "copy.conf"));
    EXPECT_FALSE(fs::exists(dir.path() / another));
    EXPECT_TRUE(fs::exists(dir.path() / running));
    ::close(held);
}

// Another user who watches the folder while a large settings file is written opens nothing.
TEST(WholeFile, AnotherUserReadsNothingOfTheNewFile) {
    testing_support::TempDir dir;
    const fs::path folder = dir.path() / "cgi-bin";
    const fs::path seen = dir.path() / "seen";
    fs::create_directories(folder);
    fs::create_directories(seen);
    Give(dir.path(), {0, 0, 0755});
    Give(folder, {0, 0, 0755});
    Give(seen, {kNobody, kNobody, 0755});
    const fs::path file = folder / "system.conf";
    WriteFile(file, "[System]\r\n");
    fs::permissions(file, fs::perms(0644));

    const std::string watch =
        "setpriv --reuid=" + std::to_string(kNobody) + " --regid=" + std::to_string(kNobody) +
        " --clear-groups sh -c '"
        "while [ ! -e \"$1/stop\" ]; do for f in \"$1\"/.system.conf.*.new; do "
        "[ -e \"$f\" ] || continue; touch \"$2/new\"; "
        "if cat \"$f\" >/dev/null 2>&1; then echo read; else echo refused; fi; done; done' sh " +
        folder.string() + " " + seen.string();
    FILE* watcher = ::popen(watch.c_str(), "r");
    ASSERT_NE(watcher, nullptr);

    std::string content = "[System]\r\ndatabase_passwordstring=secret\r\n[MIME-types]\r\n";
    while (content.size() < (39u << 20))
        content += "ext" + std::to_string(content.size()) + "=application/x-type\r\n";
    int writes = 0;
    for (int extra = 0; writes < 40 && extra < 3; ++writes) {
        ASSERT_FALSE(platform::WriteWholeFile(file, content, platform::FileAccess::OwnerAndGroup));
        if (fs::exists(seen / "new"))
            ++extra;
    }
    WriteFile(folder / "stop", "");
    std::string report;
    char buffer[256];
    while (::fgets(buffer, sizeof buffer, watcher) != nullptr)
        report += buffer;
    ::pclose(watcher);
    EXPECT_TRUE(fs::exists(seen / "new"))
        << "the watcher saw the new file in " << writes << " writes";
    EXPECT_EQ(report.find("read"), std::string::npos) << report;
}

// Under a file-size limit the program's write fails: the program is not ended by the signal, the
// old file stays and nothing is left beside it.
TEST(WholeFile, AProgramUnderAFileSizeLimitFailsTheWrite) {
    ScopedMachine machine;
    const fs::path ini = machine.path() / "machine.ini";
    std::string big = ReadFile(ini);
    for (int i = 0; big.size() < 82 * 1024; ++i)
        big += "service" + std::to_string(i) + "=/usr/bin/true\r\n";
    WriteFile(ini, big);
    const std::vector<std::string> names = Names(machine.path());

    const int status = RunProgram(
        {MACHINE_PROGRAM, "--prefix", machine.path().string(), "map-service", "svc", "cmd"}, [] {
            ::signal(SIGXFSZ, SIG_DFL);
            const rlimit small{20 * 1024, 20 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &small);
        });
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(ini), big);
    EXPECT_EQ(Names(machine.path()), names) << "nothing is left beside it";
}

}  // namespace
