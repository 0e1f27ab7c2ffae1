// How the profile-string functions behave, case by case, as the programs rely on them.
#include "platform/profile_string.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>

#include "support/temp_dir.h"

using namespace std::string_literals;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

namespace {

// Reads into a 255-byte buffer. It checks that the returned count equals the length up to the NUL,
// so every read also checks that the count matches the text.
std::string Get(const std::string& section, const std::string& key, const std::string& file,
                const std::string& def = "") {
    std::array<char, 255> buf{};
    const auto n =
        platform::GetPrivateProfileString(section, key, def, buf.data(), buf.size(), file);
    EXPECT_EQ(n, std::string(buf.data()).size());
    return buf.data();
}

struct ReadCase {
    const char* name;
    const char* content;
    const char* section;
    const char* key;
    const char* expected;
};

class ProfileRead : public ::testing::TestWithParam<ReadCase> {};

// Each case writes a fresh file, so no case can see another's contents.
TEST_P(ProfileRead, ReadsTheValueAsThePlatformDoes) {
    TempDir dir;
    const std::string file = dir / "system.conf";
    WriteFile(file, GetParam().content);
    EXPECT_EQ(Get(GetParam().section, GetParam().key, file, ""), GetParam().expected);
}

// What the cases show: line ends may be CRLF; section and key names match in any case; blanks
// around names and values are trimmed but inner ones kept; one pair of quotes is removed; the
// first of duplicate keys wins; the value runs from the first '=' to the line end; a final line
// needs no line end; a ';' line is a comment and never a key.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileRead,
    ::testing::Values(
        ReadCase{"plain", "[System]\nbasedir=C:\\Content\n", "System", "basedir", "C:\\Content"},
        ReadCase{"crlf", "[System]\r\nbasedir=C:\\Content\r\n", "System", "basedir", "C:\\Content"},
        ReadCase{"section_case", "[SYSTEM]\nbasedir=x\n", "System", "basedir", "x"},
        ReadCase{"key_case", "[System]\nBaseDir=x\n", "System", "basedir", "x"},
        ReadCase{"blanks", "[ System ]\n  basedir  =  x y  \n", "System", "basedir", "x y"},
        ReadCase{"quoted", "[System]\nk=\"a b\"\n", "System", "k", "a b"},
        ReadCase{"missing_key", "[System]\nother=1\n", "System", "basedir", ""},
        ReadCase{"missing_section", "[Other]\nbasedir=1\n", "System", "basedir", ""},
        ReadCase{"key_in_other_section", "[Other]\nk=1\n[System]\nj=2\n", "System", "k", ""},
        ReadCase{"comment_is_no_key", "[System]\n;basedir=old\n", "System", ";basedir", ""},
        ReadCase{"first_of_two", "[System]\nk=1\nk=2\n", "System", "k", "1"},
        ReadCase{"value_with_equals", "[System]\nk=a=b\n", "System", "k", "a=b"},
        ReadCase{"no_final_line_end", "[System]\nk=last", "System", "k", "last"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileRead, MissingFileGivesTheDefault) {
    TempDir dir;
    // With no file at all, the caller's default comes back.
    EXPECT_EQ(Get("System", "k", dir / "none.conf", "def"), "def");
}

TEST(ProfileRead, LongValueIsCutToTheBuffer) {
    TempDir dir;
    const std::string file = dir / "f.ini";
    // A 300-character value read into a 255-byte buffer gives 254 characters and a NUL, and the
    // count 254, not 300.
    WriteFile(file, "[S]\nk=" + std::string(300, 'v') + "\n");
    std::array<char, 255> buf{};
    EXPECT_EQ(platform::GetPrivateProfileString("S", "k", "", buf.data(), buf.size(), file), 254u);
    EXPECT_EQ(std::string(buf.data()), std::string(254, 'v'));
}

// The values that come back without their first and last character are exactly the ones that
// ReadsBackUnquoted names, so a page can refuse them before it writes them.
TEST(ProfileRead, ValuesInMatchingQuotesComeBackWithoutThem) {
    TempDir dir;
    const std::string file = dir / "f.ini";
    // ReadsBackUnquoted is true only for a value of two or more characters whose first and last
    // are the same quote mark. Mixed marks, inner quotes, a single mark and the empty string stay
    // false.
    const std::pair<std::string, bool> cases[] = {
        {"\"pw\"", true},  {"'pw'", true},    {"\"\"", true},   {"''", true},
        {"\"", false},     {"'", false},      {"\"pw'", false}, {"'pw\"", false},
        {"p\"w\"", false}, {"\"p\"w", false}, {"pw", false},    {"", false},
    };
    for (const auto& [value, unquoted] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(platform::ReadsBackUnquoted(value), unquoted);
        // Every case rewrites the same key, so each read sees only the value just written.
        ASSERT_TRUE(platform::WritePrivateProfileString("S", "k", value, file));
        // A value differs on reading back exactly when ReadsBackUnquoted called it unquoted.
        EXPECT_EQ(Get("S", "k", file, "") != value, unquoted);
    }
}

struct WriteCase {
    const char* name;
    const char* before;
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

class ProfileWrite : public ::testing::TestWithParam<WriteCase> {};

// Only the named key's line may change; comments, other keys and blank lines must stay byte for
// byte.
TEST_P(ProfileWrite, ChangesOneLineAndKeepsTheRest) {
    TempDir dir;
    const std::string file = dir / "system.conf";
    WriteFile(file, GetParam().before);
    ASSERT_TRUE(platform::WritePrivateProfileString(GetParam().section, GetParam().key,
                                                    GetParam().value, file));
    EXPECT_EQ(ReadFile(file), GetParam().after);
}

// A replaced line is rewritten as key=value, trimmed, with the caller's spelling of the key, while
// the section header keeps its own. A new key goes after the section's last key, before any blank
// line. A new section goes at the end of the file. New lines copy the file's CRLF or LF, and an
// unterminated last line gets a line end first.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileWrite,
    ::testing::Values(
        WriteCase{"replace_in_place", "; top\n[System]\na=1\nk = old \nb=2\n", "System", "k", "new",
                  "; top\n[System]\na=1\nk=new\nb=2\n"},
        WriteCase{"replace_other_case", "[SYSTEM]\nK=old\n", "System", "k", "new",
                  "[SYSTEM]\nk=new\n"},
        WriteCase{"add_to_section_before_blank", "[A]\nx=1\n\n[B]\ny=2\n", "A", "k", "v",
                  "[A]\nx=1\nk=v\n\n[B]\ny=2\n"},
        WriteCase{"add_to_last_section", "[A]\nx=1\n", "A", "k", "v", "[A]\nx=1\nk=v\n"},
        WriteCase{"add_section_at_end", "[A]\nx=1\n", "System", "basedir", "C:\\c",
                  "[A]\nx=1\n[System]\nbasedir=C:\\c\n"},
        WriteCase{"keeps_crlf", "[A]\r\nx=1\r\n", "A", "x", "2", "[A]\r\nx=2\r\n"},
        WriteCase{"crlf_new_section", "[A]\r\nx=1\r\n", "B", "k", "v",
                  "[A]\r\nx=1\r\n[B]\r\nk=v\r\n"},
        WriteCase{"unterminated_last_line", "[A]\nx=1", "A", "k", "v", "[A]\nx=1\nk=v\n"},
        WriteCase{"comment_not_replaced", "[A]\n;k=old\n", "A", "k", "v", "[A]\n;k=old\nk=v\n"},
        WriteCase{"empty_value", "[A]\nk=old\n", "A", "k", "", "[A]\nk=\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileWrite, CreatesAMissingFile) {
    TempDir dir;
    const std::string file = dir / "new.conf";
    ASSERT_TRUE(platform::WritePrivateProfileString("System", "k", "v", file));
    // A file the write creates uses CRLF line ends.
    EXPECT_EQ(ReadFile(file), "[System]\r\nk=v\r\n");
}

TEST(ProfileWrite, FailsInAMissingFolder) {
    TempDir dir;
    // The folder is not created for the file, so the write fails.
    EXPECT_FALSE(platform::WritePrivateProfileString("S", "k", "v", dir / "nofolder/f.ini"));
}

// Permission bits do not stop root from opening a file for writing, so under root the refusal must
// come from the file's read-only mode itself.
TEST(ProfileWrite, FailsOnAReadOnlyFileEvenForRoot) {
    TempDir dir;
    const std::string file = dir / "ro.ini";
    WriteFile(file, "[S]\nk=1\n");
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    EXPECT_FALSE(platform::WritePrivateProfileString("S", "k", "2", file));
    EXPECT_EQ(ReadFile(file), "[S]\nk=1\n");
}

// Only a file that is not there counts as empty: one that its writer may write but not read is
// not replaced by the one key. The write runs in a child with the ids of the file's owner.
TEST(ProfileWrite, FailsOnAFileThatCannotBeReadAndLeavesIt) {
    TempDir dir;
    const std::string file = dir / "system.conf";
    WriteFile(file, "[System]\r\nserveraddress=web:80\r\n");
    // chown needs root. The folder is given to this id as well, so the writer could also make or
    // replace files beside the settings file.
    constexpr uid_t kUser = 4241;
    ASSERT_EQ(::chown(dir.path().c_str(), kUser, kUser), 0);
    ASSERT_EQ(::chown(file.c_str(), kUser, kUser), 0);
    // Mode 0200 lets the owner write the file but not read it.
    ASSERT_EQ(::chmod(file.c_str(), 0200), 0);
    // _exit keeps the child from running the test framework's exit handlers a second time.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Groups and the group id are set before the user id, since once the user id is dropped
        // they can no longer be changed. Exit code 2 means the ids could not be taken.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kUser, kUser, kUser) != 0 ||
            ::setresuid(kUser, kUser, kUser) != 0) {
            ::_exit(2);
        }
        ::_exit(platform::WritePrivateProfileString("System", "smtpserver", "mail", file) ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    // The file must still hold only its original line.
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write went through, 2: no ids";
    EXPECT_EQ(ReadFile(file), "[System]\r\nserveraddress=web:80\r\n");
}

// `arrange` sets up the file's starting state for one case.
struct AtOnceCase {
    const char* name;
    // Makes what the writers find beside `file`.
    void (*arrange)(const std::filesystem::path& file);
};
// Lets the test framework print a case by its name instead of its raw bytes and function pointer.
void PrintTo(const AtOnceCase& c, std::ostream* os) {
    *os << c.name;
}

class ProfileWriteAtOnce : public ::testing::TestWithParam<AtOnceCase> {};

// Two programs that write different keys into one settings file at once lose none of them, also
// while each replaces the file by a new one, or while the first of them makes it.
TEST_P(ProfileWriteAtOnce, TwoProgramsLoseNoKey) {
    TempDir dir;
    const std::string file = dir / "system.conf";
    GetParam().arrange(file);
    constexpr int kKeys = 100;
    // Gives each writer its own key names: writer 1, key 7 is "w1k7".
    const auto key = [](int writer, int k) {
        return "w" + std::to_string(writer) + "k" + std::to_string(k);
    };
    std::array<pid_t, 2> writers{};
    for (int w = 0; w < 2; ++w) {
        writers[w] = ::fork();
        if (writers[w] == 0) {
            bool written = true;
            for (int k = 0; k < kKeys; ++k)
                written =
                    platform::WritePrivateProfileString("System", key(w, k), "v", file) && written;
            ::_exit(written ? 0 : 1);
        }
    }
    for (const pid_t pid : writers) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int kept = 0;
    for (int w = 0; w < 2; ++w) {
        for (int k = 0; k < kKeys; ++k)
            kept += Get("System", key(w, k), file) == "v" ? 1 : 0;
    }
    EXPECT_EQ(kept, 2 * kKeys);
    // A hard link shares the file's contents only while the file is changed in place. If the file
    // were replaced by a new one, the link would keep the old text.
    if (std::filesystem::exists(dir / "link")) {
        EXPECT_EQ(ReadFile(dir / "link"), ReadFile(file));
    }
}

// The cases: an existing file, no file at all, and a file with a hard link beside it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileWriteAtOnce,
    ::testing::Values(AtOnceCase{"replaced_by_a_new_file",
                                 [](const std::filesystem::path& file) {
                                     WriteFile(file, "[System]\r\nserveraddress=web:80\r\n");
                                 }},
                      AtOnceCase{"made_by_the_first", [](const std::filesystem::path&) {}},
                      AtOnceCase{"written_in_place",
                                 [](const std::filesystem::path& file) {
                                     WriteFile(file, "[System]\r\nserveraddress=web:80\r\n");
                                     std::filesystem::create_hard_link(file,
                                                                       file.parent_path() / "link");
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// Another program's lock that is never let go holds a write up for a while, not for good: the
// write then fails and leaves the file as it was, and once the lock is gone it goes through.
TEST(ProfileWrite, WaitsForAnotherProgramsLockForAWhileOnly) {
    TempDir dir;
    const std::string file = dir / "system.conf";
    const std::string before = "[System]\r\nserveraddress=web:80\r\n";
    WriteFile(file, before);
    // The pipe tells the parent when the lock is held. An fcntl lock is held per process, so a
    // lock taken by this process would not block its own write; hence the lock is held in a forked
    // child.
    std::array<int, 2> ready{};
    ASSERT_EQ(::pipe(ready.data()), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        struct flock whole {};
        // l_start and l_len stay 0, which locks the whole file, however long it grows.
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        const int fd = ::open(file.c_str(), O_RDWR);
        if (fd < 0 || ::fcntl(fd, F_SETLK, &whole) != 0 || ::write(ready[1], "x", 1) != 1)
            ::_exit(1);
        // The child sleeps forever while holding the lock, until it is killed.
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the holder took no lock";
    ::close(ready[0]);

    const auto start = std::chrono::steady_clock::now();
    const bool written = platform::WritePrivateProfileString("System", "smtpserver", "mail", file);
    const auto waited = std::chrono::steady_clock::now() - start;
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // The write must give up after waiting at least 2 seconds but under 30, leaving the file
    // untouched.
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_GE(waited, std::chrono::seconds(2)) << "it waited for the lock";
    EXPECT_LT(waited, std::chrono::seconds(30));

    EXPECT_TRUE(platform::WritePrivateProfileString("System", "smtpserver", "mail", file));
    EXPECT_EQ(Get("System", "smtpserver", file), "mail");
}

struct LineBreakCase {
    const char* name;
    std::string section;
    std::string key;
    std::string value;
};
// Prints the case by name instead of its field values.
void PrintTo(const LineBreakCase& c, std::ostream* os) {
    *os << c.name;
}

class ProfileWriteLineBreak : public ::testing::TestWithParam<LineBreakCase> {};

// A line break would end the key's line and start lines of the writer's choosing.
TEST_P(ProfileWriteLineBreak, IsRefusedAndWritesNothing) {
    TempDir dir;
    const std::string file = dir / "system.conf";
    const std::string before = "[System]\r\nsmtpserver=old\r\n[MIME-types]\r\n.rm=audio/x\r\n";
    WriteFile(file, before);
    // A CR, LF or CRLF in the section, key or value is refused. The existing file keeps its bytes,
    // and a missing file is not created.
    EXPECT_FALSE(platform::WritePrivateProfileString(GetParam().section, GetParam().key,
                                                     GetParam().value, file));
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_FALSE(platform::WritePrivateProfileString(GetParam().section, GetParam().key,
                                                     GetParam().value, dir / "new.conf"));
    EXPECT_FALSE(std::filesystem::exists(dir / "new.conf"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileWriteLineBreak,
    ::testing::Values(LineBreakCase{"value_crlf", "System", "smtpserver",
                                    "mail1\r\n[MIME-types]\r\nevil=x/y"},
                      LineBreakCase{"value_lf", "System", "smtpserver", "mail1\nevil=x/y"},
                      LineBreakCase{"value_cr", "System", "smtpserver", "mail1\revil=x/y"},
                      LineBreakCase{"key", "MIME-types", ".x\n[System]\nsmtpserver", "evil"},
                      LineBreakCase{"section", "MIME-types]\r\n[System", "smtpserver", "evil"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileSection, GivesTheLinesEachEndedByNul) {
    TempDir dir;
    const std::string file = dir / "system.conf";
    WriteFile(file,
              "[MIME-types]\r\n.rm = audio/x-pn-realaudio\r\n; note\r\n\r\n.mp3=audio/mpeg\r\n"
              "[ICON-types]\r\n.rm=real.gif\r\n");
    std::array<char, 256> buf{};
    // The section name matches in any case. Comment and blank lines are skipped, and reading stops
    // at the next section.
    const auto n = platform::GetPrivateProfileSection("mime-types", buf.data(), buf.size(), file);
    // The s suffix keeps the embedded NULs in the string. The lines are 24 and 15 characters, each
    // followed by a NUL, so n is 41. Blanks around '=' are dropped.
    const std::string expected = ".rm=audio/x-pn-realaudio\0.mp3=audio/mpeg\0"s;
    ASSERT_EQ(n, expected.size());
    EXPECT_EQ(std::string(buf.data(), n), expected);
    // One more NUL after the last entry ends the list. It is not counted in n.
    EXPECT_EQ(buf[n], '\0');
}

TEST(ProfileSection, MissingSectionGivesNothing) {
    TempDir dir;
    // The buffer is filled with 'x' so that NULs written by the call can be told apart.
    std::array<char, 16> buf;
    buf.fill('x');
    // A missing section gives 0 and an empty list: two NULs at the start of the buffer.
    EXPECT_EQ(platform::GetPrivateProfileSection("None", buf.data(), buf.size(), dir / "f"), 0u);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(buf[1], '\0');
}

}  // namespace
