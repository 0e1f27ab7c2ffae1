// The search window on machine prefixes: the streaming server under every drive's
// "Program Files", Apache's root folder from the registry, and what Step 2 then shows.
#include <QLineEdit>
#include <QProcess>
#include <QTimer>

#include "installer/animation_control.h"
#include "installer/frmSearchApache.h"
#include "installer/frmStep2.h"
#include "installer/search_dirs.h"
#include "installer_fixture.h"
#include "platform/machine.h"
#include "platform/registry.h"
#include "support/temp_dir.h"
#include "tools/machine/machine_tool.h"

using testing_support::WriteFile;

namespace fs = std::filesystem;

namespace {

// The text expected when no rmserver.exe turns up on any drive; when Apache is missing too, this
// message must come first.
const char* const kRealServerMissing =
    "RealServer not found. It is recommended that you quit setup and install RealServer first.";
// The text expected when the registry holds no Apache key; in these tests it arrives with the
// caption "install" and no icon.
const char* const kApacheMissing =
    "Apache not found. It is recommended that you quit setup and install Apache first.";

// Each test stages servers on the fixture's machine, drives the search window, then reads what the
// search left in Globals() and in Step 2's boxes.
class Search : public testing_support::InstallerTest {
protected:
    // The machine tool returns false on success, hence ASSERT_FALSE; the folder is streamed into
    // the failure message so that a failed staging names its target.
    static void StageStreamServer(
        const std::string& folder = machine_tool::kDefaultStreamingServer) {
        ASSERT_FALSE(machine_tool::StageStreamingServer(folder)) << folder;
    }

    // Gives the machine an Apache registry entry with this ServerRoot, from which the search
    // derives the htdocs and cgi-bin folders.
    static void StageApache(const std::string& serverRoot) {
        ASSERT_FALSE(machine_tool::StageApache(serverRoot)) << serverRoot;
    }

    // Opens the search window as Step 1 does and lets its timer's tick run.
    frmStep2* RunSearch() {
        frmSearchApache* search = SwitchTo<frmSearchApache>(nullptr);
        // Calling the tick by hand runs the whole search at once instead of after the timer's
        // interval, which has a test of its own; the expectations below show that the window is
        // gone and Step 2 is loaded when the call returns.
        search->Timer1_Timer();
        EXPECT_EQ(harness.Find<frmSearchApache>(), nullptr) << "the window closes itself";
        // Null when the search opened no Step 2, so callers check it with ASSERT_NE before using
        // it.
        return harness.Find<frmStep2>();
    }

    // Returns its argument so that creating a folder and naming a path inside it fit in one
    // expression, as the link test does.
    static fs::path Made(const fs::path& p) {
        fs::create_directories(p);
        return p;
    }

    // Built from the machine's drive C, so this is the host folder that stands for "C:\Program
    // Files".
    fs::path programFiles = machine.driveC() / "Program Files";
};

// The match lies in C:\Program Files\Real\Helix Server\Bin, and the server folder is the one above
// Bin, kept without a final backslash and with a lower case drive letter; Apache's folders keep
// the registry's "C:" and get "\htdocs" and "\cgi-bin" appended.
TEST_F(Search, FindsBothServersAndStep2ShowsThem) {
    StageStreamServer();  // C:\Program Files\Real\Helix Server\Bin\rmserver.exe
    StageApache("C:\\Apache");
    frmStep2* step2 = RunSearch();
    ASSERT_NE(step2, nullptr);
    EXPECT_TRUE(step2->isVisible());
    // Finding both servers shows no message at all.
    EXPECT_TRUE(harness.messages.empty());
    EXPECT_EQ(Globals().StreamServerDir, "c:\\Program Files\\Real\\Helix Server");
    EXPECT_EQ(Globals().WebRootDir, "C:\\Apache\\htdocs");
    EXPECT_EQ(Globals().CgiDir, "C:\\Apache\\cgi-bin");
    EXPECT_EQ(step2->editRealServer->text(), "c:\\Program Files\\Real\\Helix Server");
    EXPECT_EQ(step2->editRoot->text(), "C:\\Apache\\htdocs");
    EXPECT_EQ(step2->editCgi->text(), "C:\\Apache\\cgi-bin");
}

// Either form must give exactly one backslash before the sub-folder, e.g. "C:\Apache\" and
// "C:\Apache" both give "C:\Apache\htdocs".
TEST_F(Search, ServerRootWithOrWithoutItsFinalBackslashGivesTheSameFolders) {
    for (const char* root : {"C:\\Apache\\", "C:\\Apache"}) {
        // Cleared each round so that the second root cannot pass on what the first round left.
        Globals() = {};
        StageApache(root);
        // Staged so that each round finds a streaming server and no message gets in the way.
        StageStreamServer("C:\\Program Files\\Real");
        // Step 2 is closed so that the next round's RunSearch finds only the window it newly
        // opened.
        RunSearch()->Unload();
        EXPECT_EQ(Globals().WebRootDir, "C:\\Apache\\htdocs") << root;
        EXPECT_EQ(Globals().CgiDir, "C:\\Apache\\cgi-bin") << root;
    }
}

// Only Apache is missing, so exactly one message appears while the streaming server's box is still
// filled.
TEST_F(Search, NoApacheKeyGivesOneMessageAndEmptyBoxes) {
    StageStreamServer();
    frmStep2* step2 = RunSearch();
    ASSERT_NE(step2, nullptr);
    EXPECT_EQ(harness.MessageTexts(), std::vector<std::string>{kApacheMissing});
    EXPECT_EQ(harness.messages[0].caption, "install");
    EXPECT_EQ(harness.messages[0].icon, MessageIcon::None);
    EXPECT_EQ(step2->editRoot->text(), "");
    EXPECT_EQ(step2->editCgi->text(), "");
    EXPECT_EQ(step2->editRealServer->text(), "c:\\Program Files\\Real\\Helix Server");
}

// When nothing is found, neither global is written, so the folder set before the search,
// "C:\kept", still reaches Step 2's box.
TEST_F(Search, NeitherServerGivesBothMessagesInOrderAndKeepsTheGlobals) {
    Globals().StreamServerDir = "C:\\kept";
    frmStep2* step2 = RunSearch();
    ASSERT_NE(step2, nullptr);
    // The streaming server's message must come before Apache's.
    EXPECT_EQ(harness.MessageTexts(),
              (std::vector<std::string>{kRealServerMissing, kApacheMissing}));
    EXPECT_EQ(step2->editRealServer->text(), "C:\\kept");
    EXPECT_EQ(step2->editRoot->text(), "");
}

// The sub-key's presence alone prevents Apache's message, yet nothing usable comes out of the
// read.
TEST_F(Search, AnApacheKeyWithoutAReadableServerRootLeavesTheFoldersAsTheyWere) {
    // The sub-key is there, its ServerRoot is not: the read gives "0", which names no folder.
    ASSERT_FALSE(machine_tool::SetString(platform::HKEY_LOCAL_MACHINE,
                                         "Software\\Apache Group\\Apache\\1.3.20", "Other", "x"));
    StageStreamServer();
    // One preset empty and one not, to show that neither box is overwritten from a ServerRoot that
    // could not be read.
    Globals().WebRootDir = "";
    Globals().CgiDir = "C:\\typed before";
    frmStep2* step2 = RunSearch();
    ASSERT_NE(step2, nullptr);
    EXPECT_EQ(harness.MessageTexts(), std::vector<std::string>{});
    EXPECT_EQ(step2->editRoot->text(), "");
    EXPECT_EQ(step2->editCgi->text(), "C:\\typed before");
}

// Drive Z holds the only rmserver.exe, so a search that stopped at C would show the streaming
// server's message; the found folder comes out with "z:" in lower case.
TEST_F(Search, FoundOnlyOnTheLastDrive) {
    const fs::path z = machine.path() / "disk-z";
    fs::create_directories(z);
    // MapDrive, like the machine tool, returns false on success.
    ASSERT_FALSE(platform::MapDrive('z', z.string()));
    StageStreamServer("Z:\\Program Files\\Streaming");
    StageApache("C:\\Apache");
    RunSearch();
    EXPECT_EQ(harness.MessageTexts(), std::vector<std::string>{});
    EXPECT_EQ(Globals().StreamServerDir, "z:\\Program Files\\Streaming");
}

// The tick must fall between 500 and 1500 ms after the window opens: at half a second the window
// is still there, and one second later the search has run and handed over to Step 2.
TEST_F(Search, TheTimerStartsTheSearchASecondAfterTheWindowOpens) {
    StageStreamServer();
    StageApache("C:\\Apache");
    SwitchTo<frmSearchApache>(nullptr);
    harness.Wait(500);
    EXPECT_NE(harness.Find<frmSearchApache>(), nullptr) << "not before the second is up";
    harness.Wait(1000);
    EXPECT_EQ(harness.Find<frmSearchApache>(), nullptr);
    ASSERT_NE(harness.Find<frmStep2>(), nullptr);
    EXPECT_EQ(Globals().WebRootDir, "C:\\Apache\\htdocs");
}

TEST_F(Search, ACloseRequestWhileSearchingWaitsForTheSearch) {
    StageStreamServer();
    StageApache("C:\\Apache");
    frmSearchApache* search = SwitchTo<frmSearchApache>(nullptr);
    // Arrives while the search lets the window process its events.
    QTimer::singleShot(0, search, [search] { search->close(); });
    search->Timer1_Timer();
    EXPECT_EQ(harness.Find<frmSearchApache>(), nullptr);
    // Exactly one loaded window remains, the single Step 2, so the close request neither ended the
    // search early nor led to a second Step 2.
    EXPECT_EQ(harness.LoadedCount(), 1u) << "one Step 2";
    ASSERT_NE(harness.Find<frmStep2>(), nullptr);
    EXPECT_EQ(harness.Find<frmStep2>()->editRoot->text(), "C:\\Apache\\htdocs")
        << "Step 2 opens after the search, with what it found";
    EXPECT_EQ(Globals().WebRootDir, "C:\\Apache\\htdocs");
    EXPECT_EQ(Globals().StreamServerDir, "c:\\Program Files\\Real\\Helix Server");
}

// The window loads findfile.avi by a relative name, so it plays only when the current folder holds
// that file; the MAKE_FINDFILE_AVI program writes one with more than one frame at the given path.
TEST_F(Search, TheAnimationPlaysFromTheCurrentFolder) {
    const fs::path media = MakeFolder("Media");
    ASSERT_EQ(QProcess::execute(QStringLiteral(MAKE_FINDFILE_AVI),
                                {QString::fromStdString((media / "findfile.avi").string())}),
              0);
    fs::current_path(media);
    frmSearchApache* search = SwitchTo<frmSearchApache>(nullptr);
    EXPECT_TRUE(search->Animation1->IsPlaying());
    EXPECT_GT(search->Animation1->FrameCount(), 1);
    search->Unload();
    // Without the file the window still opens and searches.
    fs::current_path(machine.path());
    search = SwitchTo<frmSearchApache>(nullptr);
    // Without the file nothing plays, but the timer is still running, so the search will still
    // start.
    EXPECT_FALSE(search->Animation1->IsPlaying());
    EXPECT_TRUE(search->Timer1.isActive());
}

// SearchDirs itself, on drive C of the machine.
struct SearchCase {
    // Becomes the suffix of each instantiated test's name.
    const char* name;
    std::vector<std::string> files;  // below C:\Program Files, "/" separated
    // Passed to SearchDirs as the sought name; the cases show that text from its first backslash
    // on is ignored.
    const char* sought;
    // The return value SearchDirs must give.
    bool found;
    // The value hit must hold afterwards; "untouched" means SearchDirs must not write hit when it
    // finds nothing.
    const char* hitPath;
};

class SearchDirsTest : public testing_support::InstallerTest,
                       public ::testing::WithParamInterface<SearchCase> {};

// A final path component "dir" creates folders only, so "rmserver.exe/dir" leaves an empty folder
// named rmserver.exe and no file.
TEST_P(SearchDirsTest, FindsWhatThePathsHold) {
    const SearchCase& c = GetParam();
    for (const std::string& file : c.files) {
        const fs::path p = machine.driveC() / "Program Files" / file;
        fs::create_directories(p.parent_path());
        if (p.filename() != "dir")
            WriteFile(p, "x");
    }
    std::string hit = "untouched";
    // The search starts from a lower case "c:", and every expected hit begins with that same text.
    EXPECT_EQ(SearchDirs("c:\\Program Files", c.sought, hit), c.found);
    EXPECT_EQ(hit, c.hitPath);
}

// In each hit case the match sits in a folder named Bin and the hit is the folder above Bin with a
// final backslash, e.g. Real/Helix Server/Bin/rmserver.exe gives "c:\Program Files\Real\Helix
// Server\". Names match without regard to case, folders beginning with a dot are skipped, and in
// files_before_sub_folders the copy directly in Real\Srv\Bin wins over the deeper one under
// Bin\aaa because a folder's files are checked before its sub-folders.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchDirsTest,
    ::testing::Values(SearchCase{"nested",
                                 {"Real/Helix Server/Bin/rmserver.exe"},
                                 "rmserver.exe",
                                 true,
                                 "c:\\Program Files\\Real\\Helix Server\\"},
                      SearchCase{"name_in_capitals",
                                 {"Real/Bin/RMSERVER.EXE"},
                                 "rmserver.exe",
                                 true,
                                 "c:\\Program Files\\Real\\"},
                      SearchCase{"dot_folder_not_searched",
                                 {".Real/Bin/rmserver.exe"},
                                 "rmserver.exe",
                                 false,
                                 "untouched"},
                      SearchCase{"files_before_sub_folders",
                                 {"Real/Srv/Bin/aaa/Bin/rmserver.exe", "Real/Srv/Bin/rmserver.exe"},
                                 "rmserver.exe",
                                 true,
                                 "c:\\Program Files\\Real\\Srv\\"},
                      SearchCase{"a_folder_of_that_name_is_a_hit",
                                 {"Real/Bin/rmserver.exe/dir"},
                                 "rmserver.exe",
                                 true,
                                 "c:\\Program Files\\Real\\"},
                      SearchCase{"sought_name_cut_at_its_backslash",
                                 {"Real/Bin/rmserver.exe"},
                                 "rmserver.exe\\extra\\",
                                 true,
                                 "c:\\Program Files\\Real\\"},
                      SearchCase{
                          "not_there", {"Real/Bin/other.exe"}, "rmserver.exe", false, "untouched"},
                      // A host name no Windows name can be reaches the path with "?" for its
                      // backslashes, never as separators that climb out of Program Files.
                      SearchCase{"backslashes_in_a_host_name",
                                 {"Streamer/x\\..\\..\\..\\Windows/Bin/rmserver.exe"},
                                 "rmserver.exe",
                                 true,
                                 "c:\\Program Files\\Streamer\\x?..?..?..?Windows\\"}),
    [](const auto& info) { return std::string(info.param.name); });

// The search only reads: a server installed outside Program Files and reached through a folder
// link is found, beside loops that would otherwise keep the search going for ever.
TEST_F(Search, SearchDirsFollowsLinksWhereverTheyLeadButNeverRoundALoop) {
    // The only rmserver.exe lies outside Program Files, reachable from there only through links.
    WriteFile(Made(machine.driveC() / "Elsewhere/Real/Bin") / "rmserver.exe", "x");
    // A link to the very folder that holds it, the shortest possible loop.
    fs::create_directory_symlink(".", Made(programFiles) / "A Loop");
    fs::create_directory_symlink("../..", Made(programFiles / "B") / "Up");  // C:\, which holds it
    // Leads out of Program Files to the folder that holds Bin.
    fs::create_directory_symlink("../Elsewhere/Real", programFiles / "Real");
    // Points from inside Bin back to Real, one more loop on the way to the match.
    fs::create_directory_symlink("..", machine.driveC() / "Elsewhere/Real/Bin/Back");
    std::string hit = "untouched";
    // The call returns at all only because no link is followed round a loop.
    EXPECT_TRUE(SearchDirs("C:\\Program Files", "rmserver.exe", hit));
    // The hit lies on the path the search took, whichever link reached it first.
    EXPECT_TRUE(hit == "C:\\Program Files\\Real\\" ||
                hit == "C:\\Program Files\\B\\Up\\Elsewhere\\Real\\")
        << hit;

    // Nothing to find: the loops end the search all the same.
    fs::remove(machine.driveC() / "Elsewhere/Real/Bin/rmserver.exe");
    // Reset, so that a write by the failing search would show.
    hit = "untouched";
    EXPECT_FALSE(SearchDirs("C:\\Program Files", "rmserver.exe", hit));
    EXPECT_EQ(hit, "untouched");
}

TEST_F(Search, SearchDirsLetsTheWindowBreatheBetweenEntriesAndRefusesEmptyArguments) {
    StageStreamServer("C:\\Program Files\\A");
    // A second entry in Bin that is not a hit, giving the callback more to count.
    WriteFile(programFiles / "A" / "Bin" / "zzz.txt", "x");
    int calls = 0;
    std::string hit;
    EXPECT_TRUE(SearchDirs("C:\\Program Files", "rmserver.exe", hit, [&] { ++calls; }));
    EXPECT_GE(calls, 3) << "after every entry that is not a hit";
    // An empty start folder or an empty name makes SearchDirs return false, as does a drive letter
    // the machine has not mapped.
    EXPECT_FALSE(SearchDirs("", "rmserver.exe", hit));
    EXPECT_FALSE(SearchDirs("C:\\Program Files", "", hit));
    EXPECT_FALSE(SearchDirs("q:\\Program Files", "rmserver.exe", hit)) << "drive not ready";
}

}  // namespace
