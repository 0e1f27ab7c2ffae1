// The link rule of every walk, copy and deletion: nothing outside the folder given is reached
// through a link, no walk goes round a loop, and a link to another place inside is followed.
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
    for (const char* name : {"data", "loop", "up", "secret.txt", "missing"})
        EXPECT_FALSE(walk.Enter(name)) << name;
    ASSERT_TRUE(walk.Enter("alias"));
    EXPECT_FALSE(walk.Enter("back")) << "back into the root, which the walk is in";
    const auto entries = walk.List();
    ASSERT_TRUE(entries);
    EXPECT_TRUE(std::any_of(entries->begin(), entries->end(),
                            [](const FindData& e) { return e.name == "file.txt"; }));
    walk.Leave();
    ASSERT_TRUE(walk.Enter("sub"));
    walk.Leave();

    // Attributes: a file link out is left alone, a file inside is changed.
    ASSERT_FALSE(SetFileAttributes("C:\\Outside\\secret.txt", FILE_ATTRIBUTE_READONLY));
    ASSERT_FALSE(SetFileAttributes("C:\\Root\\sub\\file.txt", FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(walk.SetAttributes("secret.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(ReadOnly("C:\\Outside\\secret.txt"));
    ASSERT_TRUE(walk.Enter("sub"));
    EXPECT_FALSE(walk.SetAttributes("file.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_FALSE(ReadOnly("C:\\Root\\sub\\file.txt"));
}

TEST_F(Links, CopyFolderFollowsLinksInsideOnlyAndNeverLoops) {
    ASSERT_FALSE(CopyFolder("C:\\Root", "C:\\Copy"));
    const std::map<std::string, std::string> expected = {
        {"sub/file.txt", "inside"},
        {"alias/file.txt", "inside"},
    };
    EXPECT_EQ(FilesBelow(machine.driveC() / "Copy"), expected);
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
    fs::remove(root / "loop");  // the source without its links: only the destination's count
    fs::remove(root / "alias");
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
// hold is listed with "?" and is still the walk's to enter and to change.
TEST(FolderWalkNames, EveryListedNameLeadsBackToItsHostEntry) {
    ScopedMachine machine;
    const fs::path root = machine.driveC() / "Root";
    fs::create_directories(root / "Caf\xC3\xA9");               // "Café"
    fs::create_directories(root / "\xE6\x97\xA5\xE6\x9C\xAC");  // two CJK characters
    WriteFile(root / "Caf\xC3\xA9" / "x.txt", "x");
    WriteFile(root / "\xE6\x97\xA5\xE6\x9C\xAC" / "y.txt", "y");
    fs::permissions(root / "\xE6\x97\xA5\xE6\x9C\xAC" / "y.txt", fs::perms::owner_write,
                    fs::perm_options::remove);

    FolderWalk walk("C:\\Root");
    const auto entries = walk.List();
    ASSERT_TRUE(entries);
    std::vector<std::string> names;
    for (const FindData& e : *entries)
        names.push_back(e.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".", "..", "??", "Caf\xE9"}));

    ASSERT_TRUE(walk.Enter("Caf\xE9"));
    walk.Leave();
    ASSERT_TRUE(walk.Enter("??"));
    EXPECT_FALSE(walk.SetAttributes("y.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE((fs::status(root / "\xE6\x97\xA5\xE6\x9C\xAC" / "y.txt").permissions() &
                 fs::perms::owner_write) != fs::perms::none);
}

}  // namespace
