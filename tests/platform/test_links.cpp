// The link rule of every walk, copy and deletion: what changes or deletes reaches nothing outside
// the folder given through a link (a link to another place inside is followed), what only reads
// follows links wherever they lead, and no walk goes round a loop.
#include "platform/links.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/files.h"
#include "support/machine_prefix.h"

namespace fs = std::filesystem;
using namespace platform;
using testing_support::FilesBelow;
using testing_support::ReadFile;
using testing_support::ScopedMachine;
using testing_support::WriteFile;

namespace {

bool ReadOnly(const std::string& windowsPath) {
    return (GetFileAttributes(windowsPath) & FILE_ATTRIBUTE_READONLY) != 0;
}

// The entry `name` of what the walk lists where it is; a name it does not list gives an entry
// whose host name is that name.
FindData Listed(const FolderWalk& walk, const std::string& name) {
    if (const auto entries = walk.List()) {
        for (const FindData& entry : *entries) {
            if (entry.name == name)
                return entry;
        }
    }
    return {name, 0, name};
}

bool Lists(const FolderWalk& walk, const std::string& name) {
    const auto entries = walk.List();
    return entries && std::any_of(entries->begin(), entries->end(),
                                  [&](const FindData& e) { return e.name == name; });
}

// C:\Root with every kind of link, beside C:\Outside:
//   Root\sub\file.txt, Root\sub\back -> ..        (a loop through a sub-folder)
//   Root\loop -> .     Root\up -> ..              (a loop; a link above the root)
//   Root\data -> ..\Outside                       (a folder link out)
//   Root\secret.txt -> ..\Outside\secret.txt      (a file link out)
//   Root\alias -> sub                             (inside: followed)
class Links : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root / "sub");
        fs::create_directories(outside);
        WriteFile(root / "sub" / "file.txt", "inside");
        WriteFile(outside / "README.txt", "outside");
        WriteFile(outside / "secret.txt", "secret");
        fs::create_directory_symlink("..", root / "sub" / "back");
        fs::create_directory_symlink(".", root / "loop");
        fs::create_directory_symlink("..", root / "up");
        fs::create_directory_symlink("../Outside", root / "data");
        fs::create_symlink("../Outside/secret.txt", root / "secret.txt");
        fs::create_directory_symlink("sub", root / "alias");
    }

    ScopedMachine machine;
    fs::path root = machine.driveC() / "Root";
    fs::path outside = machine.driveC() / "Outside";
};

TEST_F(Links, LiesWithinResolvesEveryLink) {
    struct Case {
        fs::path folder;
        fs::path path;
        bool within;
    };
    const Case cases[] = {
        {root, root, true},
        {root, root / "sub" / "file.txt", true},
        {root, root / "alias" / "file.txt", true},
        {root / "sub", root / "alias", true},
        {root, root / "loop" / "sub", true},
        {root, root / "data", false},
        {root, root / "data" / "README.txt", false},
        {root, root / "secret.txt", false},
        {root, root / "up", false},
        {root, root / "sub" / "back" / "up", false},
        {root, root / "missing.txt", false},
        {root / "sub", root, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LiesWithin(c.folder, c.path), c.within) << c.folder << " holds " << c.path;
}

TEST_F(Links, AWalkEntersOnlyLinksThatStayInsideAndOffItsPath) {
    FolderWalk walk("C:\\Root");
    for (const char* name : {"data", "loop", "up", "secret.txt", "missing", "."})
        EXPECT_FALSE(walk.Enter(Listed(walk, name))) << name;
    ASSERT_TRUE(walk.Enter(Listed(walk, "alias")));
    EXPECT_FALSE(walk.Enter(Listed(walk, "back"))) << "back into the root, which the walk is in";
    EXPECT_TRUE(Lists(walk, "file.txt"));
    walk.Leave();
    ASSERT_TRUE(walk.Enter(Listed(walk, "sub")));
    walk.Leave();

    // Attributes: a file link out is left alone, a file inside is changed.
    ASSERT_FALSE(SetFileAttributes("C:\\Outside\\secret.txt", FILE_ATTRIBUTE_READONLY));
    ASSERT_FALSE(SetFileAttributes("C:\\Root\\sub\\file.txt", FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(walk.SetAttributes(Listed(walk, "secret.txt"), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(ReadOnly("C:\\Outside\\secret.txt"));
    ASSERT_TRUE(walk.Enter(Listed(walk, "sub")));
    EXPECT_FALSE(walk.SetAttributes(Listed(walk, "file.txt"), FILE_ATTRIBUTE_NORMAL));
    EXPECT_FALSE(ReadOnly("C:\\Root\\sub\\file.txt"));
}

TEST_F(Links, AWalkThatOnlyReadsFollowsLinksOutButNeverRoundALoop) {
    FolderWalk walk("C:\\Root", OutwardLinks::Followed);
    ASSERT_TRUE(walk.Enter(Listed(walk, "data")));
    EXPECT_TRUE(Lists(walk, "README.txt"));
    walk.Leave();
    EXPECT_FALSE(walk.Enter(Listed(walk, "loop")));
    EXPECT_FALSE(walk.Enter(Listed(walk, "secret.txt"))) << "a file";
    ASSERT_TRUE(walk.Enter(Listed(walk, "up"))) << "C:\\, above the root but not on the path";
    EXPECT_TRUE(walk.Enter(Listed(walk, "Outside")));
    walk.Leave();
    EXPECT_FALSE(walk.Enter(Listed(walk, "Root"))) << "the root, reached again without a link";
    walk.Leave();
    ASSERT_TRUE(walk.Enter(Listed(walk, "sub")));
    EXPECT_FALSE(walk.Enter(Listed(walk, "back")));
}

// The source of a copy is only read: its file and folder links are copied as what they name,
// wherever that lies, and a loop is not copied at all.
TEST_F(Links, CopyFolderReadsThroughSourceLinksAndNeverLoops) {
    fs::remove(root / "up");  // C:\, which holds the copy: the next test's case
    ASSERT_FALSE(CopyFolder("C:\\Root", "C:\\Copy"));
    const fs::path copy = machine.driveC() / "Copy";
    const std::map<std::string, std::string> expected = {
        {"sub/file.txt", "inside"},    {"alias/file.txt", "inside"}, {"data/README.txt", "outside"},
        {"data/secret.txt", "secret"}, {"secret.txt", "secret"},
    };
    EXPECT_EQ(FilesBelow(copy), expected);
    for (const char* name : {"alias", "data", "secret.txt"})
        EXPECT_FALSE(fs::is_symlink(copy / name)) << name << " is copied, not linked";
    EXPECT_FALSE(fs::exists(fs::symlink_status(copy / "loop")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(copy / "sub" / "back")));
}

// A source link to a folder that holds the destination would have the copy read what it writes,
// without end: the copy stops with "Permission denied", as for a destination inside the source.
TEST_F(Links, CopyFolderRefusesASourceLinkIntoItsOwnDestination) {
    EXPECT_EQ(CopyFolder("C:\\Root", "C:\\Copy").number, kPermissionDenied);
    fs::remove(root / "up");
    fs::create_directories(machine.driveC() / "Copy" / "old");
    fs::create_directory_symlink("../Copy/old", root / "into");
    EXPECT_EQ(CopyFolder("C:\\Root", "C:\\Copy").number, kPermissionDenied);
    EXPECT_FALSE(fs::exists(machine.driveC() / "Copy" / "into" / "into"));
}

TEST_F(Links, CopyFolderDoesNotWriteThroughADestinationLinkOut) {
    struct Case {
        const char* name;
        void (*plant)(const fs::path& destination);
    };
    const Case cases[] = {
        {"folder link",
         [](const fs::path& d) { fs::create_directory_symlink("../Outside", d / "sub"); }},
        {"file link",
         [](const fs::path& d) {
             fs::create_directories(d / "sub");
             fs::create_symlink("../../Outside/README.txt", d / "sub" / "file.txt");
         }},
    };
    // The source without its links: only the destination's count.
    for (const char* link : {"loop", "alias", "up", "data", "secret.txt"})
        fs::remove(root / link);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path destination = machine.driveC() / "Dest";
        fs::remove_all(destination);
        fs::create_directories(destination);
        c.plant(destination);
        EXPECT_EQ(CopyFolder("C:\\Root", "C:\\Dest").number, kPermissionDenied);
        EXPECT_EQ(ReadFile(outside / "README.txt"), "outside");
        EXPECT_FALSE(fs::exists(outside / "file.txt"));
    }
}

TEST_F(Links, DeletionWithinABaseKeepsToItsRealLocation) {
    fs::create_directories(root / "pics");
    WriteFile(root / "pics" / "a.gif", "gif");
    fs::create_symlink("../../Outside/secret.txt", root / "pics" / "b.gif");
    struct Case {
        const char* pattern;
        long error;
        std::vector<fs::path> gone;
        std::vector<fs::path> staying;
    };
    const std::vector<Case> cases = {
        {"C:\\Root\\data\\README.txt", kPermissionDenied, {}, {outside / "README.txt"}},
        {"C:\\Root\\data\\*", kPermissionDenied, {}, {outside / "README.txt"}},
        {"C:\\Root\\secret.txt", 0, {root / "secret.txt"}, {outside / "secret.txt"}},
        {"C:\\Root\\pics\\*.gif",
         0,
         {root / "pics" / "a.gif", root / "pics" / "b.gif"},
         {outside / "secret.txt"}},
        {"C:\\Root\\alias\\file.txt", 0, {root / "sub" / "file.txt"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(DeleteFiles(c.pattern, "C:\\Root").number, c.error);
        for (const fs::path& p : c.gone)
            EXPECT_FALSE(fs::exists(fs::symlink_status(p))) << p;
        for (const fs::path& p : c.staying)
            EXPECT_TRUE(fs::exists(fs::symlink_status(p))) << p;
    }
}

// Host names in UTF-8 reach a walk as 8-bit names in the code page; one that the code page cannot
// hold, or that no Windows name can be, is listed with "?" and is still the walk's to enter and to
// change, also where several host names list the same.
TEST(FolderWalkNames, EveryListedNameLeadsBackToItsHostEntry) {
    ScopedMachine machine;
    const fs::path root = machine.driveC() / "Root";
    const fs::path cjk = root / "\xE6\x97\xA5\xE6\x9C\xAC";  // two CJK characters
    fs::create_directories(root / "Caf\xC3\xA9");            // "Café"
    fs::create_directories(cjk);
    fs::create_directories(root / "x\\..\\..");
    const std::vector<std::string> same = {"a\\.txt", "a*.txt", "a\xE6\x97\xA5.txt"};
    for (const std::string& name : same) {
        WriteFile(cjk / name, "y");
        fs::permissions(cjk / name, fs::perms::owner_write, fs::perm_options::remove);
    }

    FolderWalk walk("C:\\Root");
    const auto entries = walk.List();
    ASSERT_TRUE(entries);
    std::vector<std::string> names;
    for (const FindData& e : *entries)
        names.push_back(e.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "??", "Caf\xE9", "x?..?.."}));

    ASSERT_TRUE(walk.Enter(Listed(walk, "Caf\xE9")));
    walk.Leave();
    ASSERT_TRUE(walk.Enter(Listed(walk, "x?..?..")));
    EXPECT_EQ(walk.List()->size(), 2u) << "the folder itself, not two folders up";
    walk.Leave();
    ASSERT_TRUE(walk.Enter(Listed(walk, "??")));
    const auto inside = walk.List();
    ASSERT_TRUE(inside);
    for (const FindData& e : *inside) {
        if (e.name != "." && e.name != "..") {
            EXPECT_EQ(e.name, "a?.txt");
            EXPECT_FALSE(walk.SetAttributes(e, FILE_ATTRIBUTE_NORMAL));
        }
    }
    for (const std::string& name : same) {
        EXPECT_TRUE((fs::status(cjk / name).permissions() & fs::perms::owner_write) !=
                    fs::perms::none)
            << name;
    }
}

}  // namespace
