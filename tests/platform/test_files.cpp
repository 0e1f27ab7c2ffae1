// Files and folders by Windows path, as the installer, the launcher and the uninstaller use them.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "platform/paths.h"
#include "platform/profile_string.h"
#include "support/machine_prefix.h"

namespace fs = std::filesystem;
using namespace platform;
using testing_support::FilesBelow;
using testing_support::ReadFile;
using testing_support::ScopedMachine;
using testing_support::WriteFile;

namespace {

// Takes away write permission from owner, group and others on the host file and leaves read
// permission as it is; a listing then reports the file as FILE_ATTRIBUTE_READONLY, as the first
// test checks.
void MakeReadOnly(const fs::path& p) {
    fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
}

// Looks only at the owner's write bit. Tests use it to see from the host side whether a read-only
// attribute set or cleared through a Windows path reached the real file.
bool HostReadOnly(const fs::path& p) {
    return (fs::status(p).permissions() & fs::perms::owner_write) == fs::perms::none;
}

// Each test gets a fresh machine. `c` is the host folder that stands for drive C:. `machine` must
// be declared before `c`, because members are initialized in order of declaration and `driveC()`
// needs a constructed machine.
class Files : public ::testing::Test {
protected:
    ScopedMachine machine;
    fs::path c = machine.driveC();
};

TEST_F(Files, ListingGivesNamesAndAttributesInFileSystemOrder) {
    const fs::path srv = c / "Srv";
    fs::create_directories(srv / "sub");
    fs::create_directories(srv / ".cache");
    WriteFile(srv / "rmserver.exe", "x");
    WriteFile(srv / ".hidden", "x");
    WriteFile(srv / "ro.txt", "x");
    MakeReadOnly(srv / "ro.txt");

    // The pattern spells the folder "SRV" while the host folder is "Srv". The listing still finds
    // it, because path parts match without regard to case.
    const auto entries = FindFiles("C:\\SRV\\*.*");
    ASSERT_TRUE(entries);
    ASSERT_GE(entries->size(), 2u);
    // A listing below a drive root begins with "." and ".."; after them the host entries follow in
    // the host's own directory order, not sorted, which `hostOrder` records.
    EXPECT_EQ((*entries)[0].name, ".");
    EXPECT_EQ((*entries)[1].name, "..");
    std::vector<std::string> hostOrder;
    for (const auto& e : fs::directory_iterator(srv))
        hostOrder.push_back(e.path().filename());
    std::vector<std::string> listed;
    std::map<std::string, unsigned long> attrs;
    for (std::size_t i = 2; i < entries->size(); ++i) {
        listed.push_back((*entries)[i].name);
        attrs[(*entries)[i].name] = (*entries)[i].attributes;
    }
    EXPECT_EQ(listed, hostOrder);
    // A leading dot makes a name HIDDEN, and removed write permission makes a file READONLY. A
    // folder reports DIRECTORY plus any such flag. A file with no flag at all reports NORMAL,
    // never zero.
    EXPECT_EQ(attrs["sub"], FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(attrs[".cache"], FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(attrs[".hidden"], FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(attrs["ro.txt"], FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(attrs["rmserver.exe"], FILE_ATTRIBUTE_NORMAL);

    // "?" stands for exactly one character and the pattern ignores case, so only one of the five
    // entries matches.
    const auto exe = FindFiles("c:\\srv\\RM?ERVER.*");
    ASSERT_TRUE(exe);
    ASSERT_EQ(exe->size(), 1u);
    EXPECT_EQ((*exe)[0].name, "rmserver.exe");
}

TEST_F(Files, ListingOfADriveRootHasNoDotsAndMissingFoldersCannotBeListed) {
    const auto root = FindFiles("C:\\*.*");
    ASSERT_TRUE(root);
    std::set<std::string> names;
    for (const auto& e : *root)
        names.insert(e.name);
    // A drive root lists no "." or "..". These three names are exactly what the fresh machine
    // holds at C:\, as this test expects.
    EXPECT_EQ(names, (std::set<std::string>{"Documents and Settings", "Program Files", "Windows"}));

    // A missing folder or an unknown drive gives an empty optional. A folder that exists but holds
    // no match gives an engaged, empty list. Callers can thus tell "cannot list" from "nothing
    // there".
    EXPECT_FALSE(FindFiles("C:\\Missing\\*.*"));
    EXPECT_FALSE(FindFiles("Q:\\Program Files\\*.*"));  // drive not ready
    const auto none = FindFiles("C:\\Windows\\*.xyz");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

// One name matched against one pattern. `matches` is the result a listing would give for it.
struct PatternCase {
    const char* name;
    const char* pattern;
    bool matches;
};

class Pattern : public ::testing::TestWithParam<PatternCase> {};

TEST_P(Pattern, MatchesAsAListingDoes) {
    EXPECT_EQ(MatchesPattern(GetParam().name, GetParam().pattern), GetParam().matches)
        << GetParam().name << " ~ " << GetParam().pattern;
}

// As in a listing, "*.*" also matches names without a dot, and "*." matches only names without
// one. A trailing "*ab" must end where the name ends, so "abcab" matches and "abca" does not.
// Code-page letters match their other case but never a plain ASCII letter.
INSTANTIATE_TEST_SUITE_P(
    Cases, Pattern,
    ::testing::Values(PatternCase{"Bin", "*.*", true}, PatternCase{"a.b.c", "*.*", true},
                      PatternCase{"RMSERVER.EXE", "rmserver.exe", true},
                      PatternCase{"rmserver.exe", "rmserver.ex", false},
                      PatternCase{"x.log", "*.LOG", true}, PatternCase{"x.logs", "*.log", false},
                      PatternCase{"a.txt", "?.txt", true}, PatternCase{"ab.txt", "?.txt", false},
                      PatternCase{"readme", "readme.*", true}, PatternCase{"readme", "*.", true},
                      PatternCase{"read.me", "*.", false}, PatternCase{"aXbXc", "a*b*c", true},
                      PatternCase{"abcab", "*ab", true}, PatternCase{"abca", "*ab", false},
                      // Names in the code page: its letters match in either case.
                      PatternCase{"\xE9t\xE9.txt", "\xC9T\xC9.TXT", true},
                      PatternCase{"\x9C"
                                  "conomie",
                                  "\x8C*", true},
                      PatternCase{"\xE9t\xE9", "ete", false}));

// Listings give host names in the code page; a list line in the code page names the host file.
TEST_F(Files, NamesAreInTheCodePage) {
    const fs::path d = c / "d";
    fs::create_directories(d / "\u00C9t\u00E9");
    for (const char* f : {"\u20AC.txt", "\u65E5\u672C.txt", "ab.txt"})
        WriteFile(d / f, "x");
    MakeReadOnly(d / "ab.txt");

    const auto entries = FindFiles("C:\\d\\*.*");
    ASSERT_TRUE(entries);
    std::set<std::string> names;
    for (const FindData& e : *entries)
        names.insert(e.name);
    EXPECT_EQ(names,
              (std::set<std::string>{".", "..", "\xC9t\xE9", "\x80.txt", "??.txt", "ab.txt"}));
    // A single name with no wildcard, given with its letters' case swapped, lists just that folder
    // under its host spelling.
    const auto folder = FindFiles("C:\\D\\\xE9T\xC9");
    ASSERT_TRUE(folder);
    ASSERT_EQ(folder->size(), 1u);
    EXPECT_EQ(folder->front().name, "\xC9t\xE9");

    // Given back, the "?"s of characters the code page cannot hold lead to the one file listed
    // so; they are no wildcards, so "ab.txt" is not touched.
    EXPECT_EQ(GetFileAttributes("C:\\d\\??.txt"), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(FileExists("C:\\d\\??.txt"));
    // These calls return an Error that tests false on success. The attribute goes NORMAL and then
    // READONLY on the CJK file, while "ab.txt" stays read-only the whole time.
    EXPECT_FALSE(SetFileAttributes("C:\\d\\??.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(HostReadOnly(d / "ab.txt"));
    EXPECT_FALSE(SetFileAttributes("C:\\d\\??.txt", FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(HostReadOnly(d / "\u65E5\u672C.txt"));

    // A code-page byte name in a different case deletes the host file stored under its UTF-8 name.
    ASSERT_FALSE(DeleteFiles("C:\\d\\\x80.TXT"));
    EXPECT_FALSE(fs::exists(d / "\u20AC.txt"));
    // The folder and file names are both given in the code page. The text lands in the host file
    // whose path is in UTF-8.
    ASSERT_FALSE(WriteTextFile("C:\\d\\\xE9t\xE9\\\x80.txt", "new"));
    EXPECT_EQ(ReadFile(d / "\u00C9t\u00E9" / "\u20AC.txt"), "new");
}

// A host name that no Windows name can be (a separator, a wildcard, a colon, a control
// character in it) is listed with "?" for each such character, as one the code page lacks, so a
// path built from it never climbs out of its folder.
TEST_F(Files, HostNamesNoWindowsNameCanBeAreListedWithQuestionMarks) {
    const fs::path streamer = c / "Program Files" / "Streamer";
    // Each host name maps to how it is listed. A backslash, colon, "*", quote, "<", ">", "|" or
    // control character becomes "?". A "?" already in the name stays as it is, so "q?r" lists
    // unchanged.
    const std::map<std::string, std::string> listedAs = {
        {"x\\..\\..\\..\\Windows", "x?..?..?..?Windows"},
        {"c:d", "c?d"},
        {"e*f", "e?f"},
        {"g\"h", "g?h"},
        {"i<j>k", "i?j?k"},
        {"l|m", "l?m"},
        {"n\x01o\x1Fp", "n?o?p"},
        {"q?r", "q?r"},
    };
    std::set<std::string> expected = {".", ".."};
    for (const auto& [host, listed] : listedAs) {
        fs::create_directories(streamer / host);
        expected.insert(listed);
    }
    const auto entries = FindFiles("C:\\Program Files\\Streamer\\*.*");
    ASSERT_TRUE(entries);
    std::set<std::string> names;
    for (const FindData& e : *entries)
        names.insert(e.name);
    EXPECT_EQ(names, expected);
    // WindowsPath applies the same substitution when it turns a host path into a Windows path, so
    // the backslashes in the host name cannot be read as separators.
    EXPECT_EQ(WindowsPath(streamer / "x\\..\\..\\..\\Windows" / "bin"),
              "C:\\Program Files\\Streamer\\x?..?..?..?Windows\\bin");

    // Given back, the listed name is no path into C:\Windows: it leads to the one folder listed
    // so, whose host name holds the backslashes.
    fs::create_directories(c / "rs_bin");
    WriteFile(c / "rs_bin" / "tool.txt", "tool");
    // The copy resolves the listed name to the one host folder with backslashes in its name and
    // creates "bin" inside it. The two checks after it show that nothing went to C:\Windows\bin
    // and that no folder literally named with "?" was made.
    EXPECT_FALSE(CopyFolder("C:\\rs_bin", "C:\\Program Files\\Streamer\\x?..?..?..?Windows\\bin"));
    EXPECT_EQ(ReadFile(streamer / "x\\..\\..\\..\\Windows" / "bin" / "tool.txt"), "tool");
    EXPECT_FALSE(fs::exists(c / "Windows" / "bin"));
    EXPECT_FALSE(fs::exists(c / "Program Files" / "Streamer" / "x?..?..?..?Windows"));
}

// A folder listed with "?" is reached by the name it is listed with, for reading and writing; a
// name listed for several entries ("a:b" and "a*b") or for none reaches none of them, and a
// write through it makes nothing anywhere.
TEST_F(Files, AQuestionMarkNameReachesTheOneEntryListedSoAndNoOtherOne) {
    // "CD:1" is the only entry listed as "CD?1", so that name reaches it. "a:b" and "a*b" both
    // list as "a?b", so that name stays ambiguous and must reach neither.
    fs::create_directories(c / "CD:1" / "tavik_bin");
    WriteFile(c / "CD:1" / "tavik_bin" / "rmscan", "scanner");
    fs::create_directories(c / "a:b");
    fs::create_directories(c / "a*b");
    WriteFile(c / "a:b" / "old.txt", "old");
    WriteFile(c / "a*b" / "old.txt", "old");
    WriteFile(c / "src.txt", "new");

    EXPECT_TRUE(FolderExists("C:\\CD?1"));
    // This path uses a different case throughout and ends in a backslash, and it still names the
    // folder.
    EXPECT_TRUE(FolderExists("C:\\cd?1\\Tavik_Bin\\"));
    EXPECT_TRUE(FileExists("C:\\CD?1\\tavik_bin\\RMSCAN"));
    EXPECT_NE(GetFileAttributes("C:\\CD?1\\tavik_bin\\rmscan"), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(CopyFolder("C:\\CD?1\\tavik_bin", "C:\\cgi"));
    EXPECT_EQ(ReadFile(c / "cgi" / "rmscan"), "scanner");
    EXPECT_FALSE(WriteTextFile("C:\\CD?1\\new.txt", "written"));
    EXPECT_EQ(ReadFile(c / "CD:1" / "new.txt"), "written");

    EXPECT_FALSE(FolderExists("C:\\a?b"));
    EXPECT_FALSE(FileExists("C:\\a?b\\old.txt"));
    EXPECT_EQ(GetFileAttributes("C:\\a?b\\old.txt"), INVALID_FILE_ATTRIBUTES);
    // An ambiguous name is treated as missing, so CopyFile reports kFileNotFound instead of
    // picking one of the two.
    EXPECT_EQ(CopyFile("C:\\a?b\\old.txt", "C:\\got.txt").number, kFileNotFound);
    // Each lambda returns true if its write went through. WritePrivateProfileString reports
    // success as true (see the test after this one), so it is returned as is, while the Error
    // results are negated.
    const struct {
        const char* what;
        std::function<bool()> write;
    } writes[] = {
        {"WriteTextFile", [] { return !WriteTextFile("C:\\a?b\\old.txt", "new"); }},
        {"CopyFile", [] { return !CopyFile("C:\\src.txt", "C:\\a?b\\old.txt"); }},
        {"CopyFolder", [] { return !CopyFolder("C:\\CD?1\\tavik_bin", "C:\\a?b"); }},
        {"CreateFolder", [] { return !CreateFolder("C:\\a?b\\sub"); }},
        {"profile string",
         [] { return WritePrivateProfileString("S", "k", "v", "C:\\a?b\\old.txt"); }},
        {"a new name", [] { return !WriteTextFile("C:\\x?y.txt", "new"); }},
        {"a new folder", [] { return !CreateFolder("C:\\x?y"); }},
    };
    // Every name below drive C: (the two old files' contents are looked at on their own).
    const auto everything = [this] {
        // Collects the relative path of every entry under C:. A write that creates anything,
        // anywhere, changes this set.
        std::set<std::string> all;
        for (const auto& entry : fs::recursive_directory_iterator(c))
            all.insert(fs::relative(entry.path(), c).string());
        return all;
    };
    const std::set<std::string> before = everything();
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        EXPECT_FALSE(w.write()) << "the write fails";
        // After each refused write the whole tree must be unchanged, and both ambiguous folders'
        // files must still hold "old".
        EXPECT_EQ(everything(), before);
        EXPECT_EQ(ReadFile(c / "a:b" / "old.txt"), "old");
        EXPECT_EQ(ReadFile(c / "a*b" / "old.txt"), "old");
    }
}

TEST_F(Files, AttributesSetToNormalMakeAReadOnlyFileWritable) {
    fs::create_directories(c / "cgi");
    WriteFile(c / "cgi" / "system.conf", "[System]\r\n");
    MakeReadOnly(c / "cgi" / "system.conf");
    EXPECT_EQ(GetFileAttributes("C:\\CGI\\System.conf"), FILE_ATTRIBUTE_READONLY);
    // While the file is read-only, the profile write fails. Clearing the attribute with NORMAL
    // makes the same write succeed.
    EXPECT_FALSE(WritePrivateProfileString("System", "k", "v", "C:\\cgi\\system.conf"));

    EXPECT_FALSE(SetFileAttributes("C:\\cgi\\system.conf", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributes("C:\\cgi\\system.conf"), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(WritePrivateProfileString("System", "k", "v", "C:\\cgi\\system.conf"));

    EXPECT_FALSE(SetFileAttributes("C:\\cgi\\system.conf", FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(HostReadOnly(c / "cgi" / "system.conf"));
    // For a missing file, Get reports INVALID_FILE_ATTRIBUTES, and Set reports kFileNotFound.
    EXPECT_EQ(GetFileAttributes("C:\\cgi\\missing"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(SetFileAttributes("C:\\cgi\\missing", FILE_ATTRIBUTE_NORMAL).number, kFileNotFound);
}

TEST_F(Files, ExistenceAndFolderCreation) {
    fs::create_directories(c / "Apache" / "htdocs");
    WriteFile(c / "Apache" / "httpd.conf", "x");
    // FileExists is false for a folder and FolderExists is false for a file. Both ignore case, and
    // FolderExists accepts a trailing backslash. An unknown drive is simply "not there".
    EXPECT_TRUE(FileExists("c:\\apache\\HTTPD.CONF"));
    EXPECT_FALSE(FileExists("c:\\apache\\htdocs"));
    EXPECT_TRUE(FolderExists("C:\\APACHE\\HTDOCS\\"));
    EXPECT_FALSE(FolderExists("c:\\apache\\httpd.conf"));
    EXPECT_FALSE(FileExists("Q:\\x"));

    // CreateFolder makes one level only. An existing folder or file at that name gives
    // kFileAlreadyExists, in any case. A missing parent gives kPathNotFound with the description
    // "Path not found".
    EXPECT_FALSE(CreateFolder("C:\\Program Files\\Orvane"));
    EXPECT_TRUE(fs::is_directory(c / "Program Files" / "Orvane"));
    EXPECT_EQ(CreateFolder("C:\\PROGRAM FILES\\orvane").number, kFileAlreadyExists);
    EXPECT_EQ(CreateFolder("C:\\No\\Such").number, kPathNotFound);
    EXPECT_EQ(CreateFolder("C:\\Apache\\httpd.conf").number, kFileAlreadyExists);
    EXPECT_EQ(CreateFolder("C:\\No\\Such").description, "Path not found");
}

// One CopyFile call and what it should give. `error` 0 means success.
struct CopyFileCase {
    const char* name;
    const char* source;
    const char* destination;
    bool overwrite;
    long error;
    // The path uses forward slashes and is joined to the host drive folder. The host spelling is
    // given, so a case-insensitive overwrite is checked on the file that was already there.
    const char* resultFile;  // relative to drive C, holding "new" afterwards ("" for none)
};

class CopyFileTest : public ::testing::TestWithParam<CopyFileCase> {};

// Every case builds its own machine, so a copy made by one case cannot affect another.
TEST_P(CopyFileTest, CopiesOrReportsTheError) {
    ScopedMachine machine;
    const fs::path c = machine.driveC();
    fs::create_directories(c / "src");
    fs::create_directories(c / "dst");
    WriteFile(c / "src" / "config.exe", "new");
    WriteFile(c / "dst" / "Old.exe", "old");
    WriteFile(c / "dst" / "locked.exe", "old");
    MakeReadOnly(c / "dst" / "locked.exe");

    const Error err = CopyFile(GetParam().source, GetParam().destination, GetParam().overwrite);
    EXPECT_EQ(err.number, GetParam().error) << err.description;
    if (*GetParam().resultFile != '\0') {
        EXPECT_EQ(ReadFile(c / GetParam().resultFile), "new");
    }
    // Whatever the case, the source is never changed and the read-only destination keeps its old
    // contents.
    EXPECT_EQ(ReadFile(c / "src" / "config.exe"), "new");  // never harmed
    EXPECT_EQ(ReadFile(c / "dst" / "locked.exe"), "old");
}

// A destination ending in a backslash is a folder, and the file keeps its name there. Overwriting
// "OLD.EXE" writes into the host's "Old.exe". Copying a file onto itself and writing to a
// read-only target both give kPermissionDenied. A folder given as the source counts as a missing
// file.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyFileTest,
    ::testing::Values(
        CopyFileCase{"into_folder", "C:\\src\\config.exe", "C:\\DST\\", true, 0, "dst/config.exe"},
        CopyFileCase{"to_name", "C:\\src\\config.exe", "C:\\dst\\c2.exe", true, 0, "dst/c2.exe"},
        CopyFileCase{"overwrite_ignoring_case", "C:\\src\\config.exe", "C:\\dst\\OLD.EXE", true, 0,
                     "dst/Old.exe"},
        CopyFileCase{"no_overwrite", "C:\\src\\config.exe", "C:\\dst\\Old.exe", false,
                     kFileAlreadyExists, ""},
        CopyFileCase{"read_only_destination", "C:\\src\\config.exe", "C:\\dst\\locked.exe", true,
                     kPermissionDenied, ""},
        CopyFileCase{"onto_itself", "C:\\src\\config.exe", "C:\\SRC\\", true, kPermissionDenied,
                     ""},
        CopyFileCase{"missing_source", "C:\\src\\none.exe", "C:\\dst\\", true, kFileNotFound, ""},
        CopyFileCase{"source_is_folder", "C:\\src", "C:\\dst\\", true, kFileNotFound, ""},
        CopyFileCase{"missing_destination_folder", "C:\\src\\config.exe", "C:\\none\\", true,
                     kPathNotFound, ""},
        CopyFileCase{"missing_folder_above_name", "C:\\src\\config.exe", "C:\\none\\x.exe", true,
                     kPathNotFound, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Files, CopiedFileKeepsTheReadOnlyAttribute) {
    fs::create_directories(c / "src");
    WriteFile(c / "src" / "ro.dll", "x");
    MakeReadOnly(c / "src" / "ro.dll");
    // Destination "C:\" is the drive root, so the file keeps its name there. The copy carries the
    // read-only attribute with it.
    ASSERT_FALSE(CopyFile("C:\\src\\ro.dll", "C:\\"));
    EXPECT_EQ(GetFileAttributes("C:\\ro.dll"), FILE_ATTRIBUTE_READONLY);
}

// The installation folders copied into an Apache that is already there.
class CopyFolderTest : public Files {
protected:
    // The existing destination spells "Search.cgi" and "LIB" in a case that differs from the
    // source's, and holds files the source lacks. The merge below must respect both.
    void SetUp() override {
        fs::create_directories(c / "media" / "tavik_bin" / "lib" / "deep");
        WriteFile(c / "media" / "tavik_bin" / "search.cgi", "new cgi");
        WriteFile(c / "media" / "tavik_bin" / "lib" / "deep" / "db.pm", "new pm");
        WriteFile(c / "media" / "tavik_bin" / "readonly.txt", "ro");
        MakeReadOnly(c / "media" / "tavik_bin" / "readonly.txt");
        fs::create_directories(c / "Apache" / "cgi-bin" / "LIB");
        WriteFile(c / "Apache" / "cgi-bin" / "Search.cgi", "old cgi");
        WriteFile(c / "Apache" / "cgi-bin" / "printenv", "theirs");
        WriteFile(c / "Apache" / "cgi-bin" / "LIB" / "other.pm", "theirs");
    }
};

TEST_F(CopyFolderTest, ExistingDestinationKeepsOtherFilesAndTakesNewOnes) {
    ASSERT_FALSE(CopyFolder("C:\\media\\tavik_bin", "C:\\apache\\CGI-BIN"));
    // Existing host names keep their spelling and take the new contents. Files only the
    // destination had are kept, and new subfolders are made inside the existing "LIB".
    EXPECT_EQ(FilesBelow(c / "Apache" / "cgi-bin"),
              (std::map<std::string, std::string>{{"LIB/deep/db.pm", "new pm"},
                                                  {"LIB/other.pm", "theirs"},
                                                  {"Search.cgi", "new cgi"},
                                                  {"printenv", "theirs"},
                                                  {"readonly.txt", "ro"}}));
    EXPECT_TRUE(HostReadOnly(c / "Apache" / "cgi-bin" / "readonly.txt"));
}

TEST_F(CopyFolderTest, MissingDestinationIsCreated) {
    ASSERT_FALSE(CopyFolder("C:\\media\\tavik_bin", "C:\\Apache\\htdocs"));
    // The missing destination folder is created and becomes an exact copy of the source's
    // contents.
    EXPECT_EQ(FilesBelow(c / "Apache" / "htdocs"), FilesBelow(c / "media" / "tavik_bin"));
}

TEST_F(CopyFolderTest, DestinationEndingInBackslashReceivesTheFolderItself) {
    // A trailing backslash means "into this folder". The source folder is copied under its own
    // name, one level down.
    ASSERT_FALSE(CopyFolder("C:\\media\\tavik_bin", "C:\\Apache\\"));
    EXPECT_EQ(FilesBelow(c / "Apache" / "tavik_bin"), FilesBelow(c / "media" / "tavik_bin"));
}

// The first copy leaves "readonly.txt" read-only in the destination, so the second copy hits it
// and fails. The Error carries a number, a description and a source.
TEST_F(CopyFolderTest, CopyingAgainOverAReadOnlyCopyFailsAndKeepsWhatWasCopied) {
    ASSERT_FALSE(CopyFolder("C:\\media\\tavik_bin", "C:\\Apache\\cgi-bin"));
    WriteFile(c / "media" / "tavik_bin" / "search.cgi", "newer");
    const Error err = CopyFolder("C:\\media\\tavik_bin", "C:\\Apache\\cgi-bin");
    EXPECT_EQ(err.number, kPermissionDenied);
    EXPECT_EQ(err.description, "Permission denied");
    EXPECT_EQ(err.source, "Scripting.FileSystemObject");
    EXPECT_EQ(ReadFile(c / "Apache" / "cgi-bin" / "readonly.txt"), "ro");
}

struct CopyFolderErrorCase {
    const char* name;
    const char* source;
    const char* destination;
    long error;
};

class CopyFolderErrors : public ::testing::TestWithParam<CopyFolderErrorCase> {};

// The error is expected before anything is copied. In the "into_itself" case, a copy of "f" inside
// "src\sub" would show a copy that recursed into its own destination.
TEST_P(CopyFolderErrors, AreReported) {
    ScopedMachine machine;
    fs::create_directories(machine.driveC() / "src" / "sub");
    WriteFile(machine.driveC() / "src" / "f", "x");
    WriteFile(machine.driveC() / "file", "x");
    EXPECT_EQ(CopyFolder(GetParam().source, GetParam().destination).number, GetParam().error);
    EXPECT_FALSE(fs::exists(machine.driveC() / "src" / "sub" / "f"));
}

// A plain file where the folder should go gives kFileAlreadyExists. A destination inside the
// source, or the source itself in another case, gives kPermissionDenied.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyFolderErrors,
    ::testing::Values(
        CopyFolderErrorCase{"missing_source", "C:\\none", "C:\\dst", kPathNotFound},
        CopyFolderErrorCase{"missing_folder_above", "C:\\src", "C:\\a\\b", kPathNotFound},
        CopyFolderErrorCase{"missing_folder_with_backslash", "C:\\src", "C:\\none\\",
                            kPathNotFound},
        CopyFolderErrorCase{"file_in_the_way", "C:\\src", "C:\\file", kFileAlreadyExists},
        CopyFolderErrorCase{"into_itself", "C:\\src", "C:\\src\\sub", kPermissionDenied},
        CopyFolderErrorCase{"onto_itself", "C:\\src", "C:\\SRC", kPermissionDenied}),
    [](const auto& info) { return std::string(info.param.name); });

// `left` is every entry the folder holds after the call, files and folders alike.
struct DeleteCase {
    const char* name;
    const char* pattern;
    long error;
    std::set<std::string> left;  // what stays in the folder
};

class DeleteFilesTest : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(DeleteFilesTest, DeletesTheMatchingFilesOnly) {
    ScopedMachine machine;
    const fs::path d = machine.driveC() / "Apache" / "htdocs";
    // "dir.html" is a folder that matches "*.html", yet only files may be deleted. "locked.txt" is
    // read-only.
    fs::create_directories(d / "dir.html");
    for (const char* f : {"a.html", "b.html", "ab.html", "index.HTML", "readme"})
        WriteFile(d / f, "x");
    WriteFile(d / "locked.txt", "x");
    MakeReadOnly(d / "locked.txt");

    EXPECT_EQ(DeleteFiles(GetParam().pattern).number, GetParam().error);
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(d))
        left.insert(e.path().filename());
    EXPECT_EQ(left, GetParam().left);
}

// Every entry the setup creates: what a case that deletes nothing leaves behind.
const std::set<std::string> kAll{"a.html", "b.html",     "ab.html", "index.HTML",
                                 "readme", "locked.txt", "dir.html"};

// "*.html" also takes "index.HTML" because case is ignored, but it never takes the folder. A
// pattern that matches only a folder gives kFileNotFound. A read-only match gives
// kPathFileAccessError and deletes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteFilesTest,
    ::testing::Values(
        DeleteCase{"one_file_any_case",
                   "C:\\apache\\HTDOCS\\README",
                   0,
                   {"a.html", "b.html", "ab.html", "index.HTML", "locked.txt", "dir.html"}},
        DeleteCase{"star", "C:\\Apache\\htdocs\\*.html", 0, {"readme", "locked.txt", "dir.html"}},
        DeleteCase{"question_mark",
                   "C:\\Apache\\htdocs\\?.html",
                   0,
                   {"ab.html", "index.HTML", "readme", "locked.txt", "dir.html"}},
        DeleteCase{"no_match", "C:\\Apache\\htdocs\\*.gif", kFileNotFound, kAll},
        DeleteCase{"folder_is_not_deleted", "C:\\Apache\\htdocs\\dir.html", kFileNotFound, kAll},
        DeleteCase{"missing_folder", "C:\\Apache\\none\\*.html", kPathNotFound, kAll},
        DeleteCase{"drive_not_ready", "Q:\\htdocs\\a.html", kPathNotFound, kAll},
        DeleteCase{"read_only", "C:\\Apache\\htdocs\\locked.txt", kPathFileAccessError, kAll}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Files, TextFileIsWrittenWhole) {
    // Written once, then written again through a path in another case: the shorter text replaces
    // the whole file and leaves no tail. A missing folder gives kPathNotFound, and a read-only
    // file gives kPermissionDenied with its contents kept.
    ASSERT_FALSE(WriteTextFile("C:\\Windows\\System32\\qmconfig.cfg", "localhost realmedia u "));
    EXPECT_EQ(ReadFile(c / "Windows" / "System32" / "qmconfig.cfg"), "localhost realmedia u ");
    ASSERT_FALSE(WriteTextFile("C:\\WINDOWS\\system32\\QMCONFIG.CFG", "short"));
    EXPECT_EQ(ReadFile(c / "Windows" / "System32" / "qmconfig.cfg"), "short");
    EXPECT_EQ(WriteTextFile("C:\\none\\qmconfig.cfg", "x").number, kPathNotFound);
    MakeReadOnly(c / "Windows" / "System32" / "qmconfig.cfg");
    EXPECT_EQ(WriteTextFile("C:\\Windows\\System32\\qmconfig.cfg", "x").number, kPermissionDenied);
    EXPECT_EQ(ReadFile(c / "Windows" / "System32" / "qmconfig.cfg"), "short");
}

}  // namespace
