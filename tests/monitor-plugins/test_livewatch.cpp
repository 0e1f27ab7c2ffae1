// livewatch run by stream-host against the test database: what it writes, what it does to the
// tables, and what the server sees of it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plugin_db.h"

namespace {

using plugintest::ActionLines;
using plugintest::HostRun;
using plugintest::kLivewatch;
using plugintest::PluginDb;
using plugintest::RunStreamHost;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// These are the lines livewatch prints at its start when it sets its watch on LiveConnections,
// which has identifier 1 in the host's default registry; the bare-registry test shows ">> 0" and
// no "[ OK ]" instead.
const std::string kWatchLines =
    "debug: set watches =  m_LiveConnections[0].id >> 1 \n"
    "debug: set watches [ OK ]\n";

// A mount point and two live connections whose registry entries get the identifiers 5 and 8.
const std::string kTwoLiveConnections =
    "add Mounts composite\n"
    "add Mounts.live composite\n"
    "add Mounts.live.MountPoint string /live/\n"
    "hold\n"
    "add LiveConnections.c1 composite\n"
    "add LiveConnections.c1.LongName buffer Mounts.live\n"
    "add LiveConnections.c1.FileName buffer news.rm?start=10\n"
    "deliver\n"
    "hold\n"
    "add LiveConnections.c2 composite\n"
    "add LiveConnections.c2.LongName buffer Mounts.live\n"
    "add LiveConnections.c2.FileName buffer it's \"big\".rm\n"
    "deliver\n";

// The rows sit on both sides of the start's rule, with cids -3, 0, 7, 12 and counts 0, 1, -1,
// NULL, 5, so the tests can see that only positive ones are removed.
void PresetRows(PluginDb& db) {
    // This keeps the explicit cid 0 as written instead of letting MySQL take it as a request for a
    // generated value, so the row 0|zero really exists.
    db.Exec("SET SESSION sql_mode='NO_AUTO_VALUE_ON_ZERO'");
    db.Exec(
        "INSERT INTO live_connection (cid, cpath) VALUES (-3,'neg'),(0,'zero'),(7,'pos'),"
        "(12,'pos2')");
    db.Exec(
        "INSERT INTO active_connection (cpath, ccount) VALUES ('/zero',0),('/one',1),"
        "('/neg',-1),('/null',NULL),('/five',5)");
}

// With an empty script only the start runs, one action. It removes live rows 7 and 12 and the
// active rows with counts 1 and 5, and leaves the zero, negative and NULL rows.
TEST(Livewatch, StartClearsOnlyPositiveRows) {
    PluginDb db;
    PresetRows(db);
    const HostRun run = RunStreamHost(db, kLivewatch, "");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, kWatchLines + ActionLines(db.name()));
    EXPECT_THAT(run.err, HasSubstr("livewatch: InitPlugin -> 0x00000000\n"));
    EXPECT_THAT(run.err, HasSubstr("loaded livewatch: GetPluginInfo -> 0x00000000 \"Quillmoor "
                                   "Connection Monitor Plug-in\" load-multiple 0 version "
                                   "0x600000E1\n"));
    EXPECT_THAT(db.LiveRows(), ElementsAre("-3|neg", "0|zero"));
    EXPECT_THAT(db.ActiveRows(), ElementsAre("/zero|0", "/neg|-1", "/null|NULL"));
}

// Registry identifiers are handed out in order after LiveConnections (1): Mounts 2, Mounts.live 3,
// its MountPoint 4, c1 5, c1's children 6 and 7, c2 8, c2's children 9 and 10.
TEST(Livewatch, LiveConnectionsAreAddedAndDeletedByRegistryIdentifier) {
    PluginDb db;
    const HostRun run =
        RunStreamHost(db, kLivewatch, kTwoLiveConnections + "delete LiveConnections.c1\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // The printed path keeps the query string and the stored one does not, as
    // BothConnectionsStayUntilDeleted shows; each addition block ends with a newline and a blank.
    const std::string added5 =
        "Tavik: Adding properties\n"
        "Tavik: ulParentID is 1\n"
        "debug1: output >> LiveConnections.c1.FileName\n"
        "ADDING RESULT TO DATABASE /live/news.rm?start=10 which id is 5\n ";
    const std::string added8 =
        "Tavik: Adding properties\n"
        "Tavik: ulParentID is 1\n"
        "debug1: output >> LiveConnections.c2.FileName\n"
        "ADDING RESULT TO DATABASE /live/it's \"big\".rm which id is 8\n ";
    // A deletion prints parent and identifier, then runs an action that removes row 5.
    const std::string deleted5 =
        "Tavik: ulParentID is 1\n"
        "Tavik: ulID is 5\n";
    // "Mounts" is added at the root, which is watched too: the two lines and nothing else.
    const std::string rootAdd = "Tavik: Adding properties\nTavik: ulParentID is 0\n";
    // Five reports arrive in order: the start, the root addition of Mounts with no action, c1, c2,
    // and c1's deletion, making four actions. Mounts.live and the entries' children sit under
    // unwatched parents and print nothing.
    EXPECT_EQ(run.out, kWatchLines + ActionLines(db.name()) + rootAdd + added5 +
                           ActionLines(db.name()) + added8 + ActionLines(db.name()) + deleted5 +
                           ActionLines(db.name()));
    // The host's own lines confirm which identifier each entry received.
    EXPECT_THAT(run.err, HasSubstr("property 5 LiveConnections.c1\n"));
    EXPECT_THAT(run.err, HasSubstr("property 8 LiveConnections.c2\n"));
    // Row 5 went with c1's deletion, and c2's quotes are stored as they were.
    EXPECT_THAT(db.LiveRows(), ElementsAre("8|/live/it's \"big\".rm"));
    EXPECT_THAT(run.err, HasSubstr("references left: none\n"));
}

// Without deletions both rows stay. Each path is the mount point plus FileName cut at "?":
// "/live/" + "news.rm?start=10" gives "/live/news.rm".
TEST(Livewatch, BothConnectionsStayUntilDeleted) {
    PluginDb db;
    const HostRun run = RunStreamHost(db, kLivewatch, kTwoLiveConnections);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(db.LiveRows(), ElementsAre("5|/live/news.rm", "8|/live/it's \"big\".rm"));
}

TEST(Livewatch, EveryReportedDeletionDeletesTheRowOfItsIdentifier) {
    PluginDb db;
    // The -2 row survives the start because only positive cids are cleared.
    db.Exec("INSERT INTO live_connection (cid, cpath) VALUES (-2,'kept'),(11,'eleven')");
    // The deletion of a child of c2 is not reported (its parent is not watched); that of "Other"
    // (11) at the root is, and deletes the row with cid 11 although it is no live connection.
    const HostRun run = RunStreamHost(db, kLivewatch,
                                      kTwoLiveConnections + "delete LiveConnections.c2.FileName\n" +
                                          "add Other composite\ndelete Other\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Tavik: ulParentID is 0\nTavik: ulID is 11\n"));
    // Identifier 10 is c2's FileName, whose parent is not watched, so its deletion is not
    // reported.
    EXPECT_THAT(run.out, Not(HasSubstr("Tavik: ulID is 10\n")));
    // c2 keeps its row although one of its children was deleted.
    EXPECT_THAT(db.LiveRows(),
                ElementsAre("-2|kept", "5|/live/news.rm", "8|/live/it's \"big\".rm"));
}

// first-id moves the counter near the top of 32 bits: 4294967290 - 4294967296 = -6, and each later
// entry adds one, so c's LongName and FileName get -2 and -1.
TEST(Livewatch, IdentifiersAreWrittenAsSigned32BitNumbers) {
    PluginDb db;
    // LiveConnections gets 4294967290 (-6), Mounts -5, its mount point -4, the entry -3.
    const HostRun run = RunStreamHost(
        db, kLivewatch + " --first-id 4294967290",
        "add Mounts composite\nadd Mounts.MountPoint string /m/\nhold\n"
        "add LiveConnections.c composite\nadd LiveConnections.c.LongName buffer Mounts\n"
        "add LiveConnections.c.FileName buffer a.rm\ndeliver\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("debug: set watches =  m_LiveConnections[0].id >> -6 \n"));
    EXPECT_THAT(run.out, HasSubstr("Tavik: ulParentID is -6\n"));
    EXPECT_THAT(run.out, HasSubstr("ADDING RESULT TO DATABASE /m/a.rm which id is -3\n "));
    // The row stores the signed value -3, not 4294967293.
    EXPECT_THAT(db.LiveRows(), ElementsAre("-3|/m/a.rm"));

    // This run uses the same database as the first; identifiers start at 4294967293, so
    // LiveConnections is -3 and gone is -2.
    const HostRun deletion = RunStreamHost(db, kLivewatch + " --first-id 4294967293",
                                           "add LiveConnections.gone composite\n"
                                           "delete LiveConnections.gone\n");
    // A second server clears only positive rows at its start; its entry -2 gets a row (its
    // path cannot be looked up) and loses it again with its deletion.
    EXPECT_EQ(deletion.status, 0) << deletion.err;
    EXPECT_THAT(deletion.out, HasSubstr("which id is -2\n "));
    EXPECT_THAT(deletion.out, HasSubstr("Tavik: ulParentID is -3\nTavik: ulID is -2\n"));
    // Only the first run's -3 row is left: the start did not clear it, and -2 was added and
    // deleted again.
    EXPECT_THAT(db.LiveRows(), ElementsAre("-3|/m/a.rm"));
}

// Each case makes the path lookup fail in another way. The entry still gets a row with an empty
// path, and "failed!" is printed right before the addition line.
TEST(Livewatch, FailedPathLookupWritesARowWithAnEmptyPath) {
    const struct {
        const char* what;
        std::string script;
        std::string lines;
    } cases[] = {
        {"no LongName", "add LiveConnections.x composite\n",
         "failed!ADDING RESULT TO DATABASE  which id is 2\n "},
        {"no mount point",
         "hold\nadd LiveConnections.x composite\n"
         "add LiveConnections.x.LongName buffer Nowhere\n"
         "add LiveConnections.x.FileName buffer a.rm\ndeliver\n",
         "failed!ADDING RESULT TO DATABASE  which id is 2\n "},
        {"no FileName",
         "add M composite\nadd M.MountPoint string /m/\nhold\n"
         "add LiveConnections.x composite\n"
         "add LiveConnections.x.LongName buffer M\ndeliver\n",
         "debug1: output >> LiveConnections.x.FileName\n"
         "failed!ADDING RESULT TO DATABASE  which id is 4\n "},
    };
    // Identifiers differ by case: x is 2 when it is the first addition, and 4 after M and its
    // MountPoint.
    for (const auto& c : cases) {
        PluginDb db;
        const HostRun run = RunStreamHost(db, kLivewatch, c.script);
        EXPECT_EQ(run.status, 0) << c.what << run.err;
        EXPECT_THAT(run.out, HasSubstr("Tavik: ulParentID is 1\n" + c.lines)) << c.what;
        EXPECT_EQ(db.LiveRows().size(), 1u) << c.what;
        if (!db.LiveRows().empty()) {
            // The text from "|" on is just "|", so the stored path is empty.
            EXPECT_EQ(db.LiveRows()[0].substr(db.LiveRows()[0].find('|')), "|") << c.what;
        }
        EXPECT_THAT(run.err, HasSubstr("references left: none\n")) << c.what;
    }
}

// A 302-character mount point, a 403-character file name and a 276-character entry name must all
// pass through whole.
TEST(Livewatch, LongNamesAndPathsAreKeptWhole) {
    PluginDb db;
    const std::string mount = "/" + std::string(300, 'm') + "/";
    const std::string file = std::string(400, 'f') + ".rm";
    const std::string entry = "LiveConnections." + std::string(260, 'e');
    const HostRun run = RunStreamHost(db, kLivewatch,
                                      "add Mounts composite\nadd Mounts.MountPoint string " +
                                          mount + "\nhold\nadd " + entry + " composite\nadd " +
                                          entry + ".LongName buffer Mounts\nadd " + entry +
                                          ".FileName buffer " + file + "?x\ndeliver\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // Identifier 4 follows Mounts (2) and its MountPoint (3). The row joins mount point and file
    // name with "?x" cut off, 705 characters in all.
    EXPECT_THAT(db.LiveRows(), ElementsAre("4|" + mount + file));
}

// Queries go to the one livewatch object: two identifiers are granted at offset +0, one at a
// negative offset, and two are refused.
TEST(Livewatch, QueryInterfaceAndReferenceCounts) {
    PluginDb db;
    const HostRun run = RunStreamHost(db, kLivewatch,
                                      "qi livewatch {00000C00-0901-11D1-8B06-00A024406D59}\n"
                                      "qi livewatch {00000000-0000-0000-C000-000000000046}\n"
                                      "qi livewatch {00000602-0901-11D1-8B06-00A024406D59}\n"
                                      "qi livewatch {00000601-0901-11D1-8B06-00A024406D59}\n"
                                      "qi livewatch {00002600-0901-11D1-8B06-00A024406D59}\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // The server holds one reference and the watch holds the response: a query makes 3, its
    // release gives back 2.
    EXPECT_THAT(run.err, HasSubstr("qi livewatch {00000C00-0901-11D1-8B06-00A024406D59} -> "
                                   "0x00000000 at +0, release -> 2\n"));
    EXPECT_THAT(run.err, HasSubstr("qi livewatch {00000000-0000-0000-C000-000000000046} -> "
                                   "0x00000000 at +0, release -> 2\n"));
    // This interface is returned at an address below the object's base, hence the "-" sign.
    EXPECT_THAT(run.err, HasSubstr("qi livewatch {00000602-0901-11D1-8B06-00A024406D59} -> "
                                   "0x00000000 at -"));
    // This identifier is refused with a null pointer, as is the next one.
    EXPECT_THAT(run.err, HasSubstr("qi livewatch {00000601-0901-11D1-8B06-00A024406D59} -> "
                                   "0x80004002 null\n"));
    EXPECT_THAT(run.err, HasSubstr("qi livewatch {00002600-0901-11D1-8B06-00A024406D59} -> "
                                   "0x80004002 null\n"));
    // Once the server has stopped the watch, its own release is the last: the object goes and
    // gives back the registry, the watch and the services it held.
    EXPECT_THAT(run.err, HasSubstr("release livewatch -> 0\nreferences left: none\n"));
}

// When InitPlugin gets no context or has any of four services refused, it reports 0x80040009,
// prints nothing, sets no watch and clears no row.
TEST(Livewatch, InitPluginFailuresClearNothing) {
    const struct {
        const char* option;
        std::string out;
    } cases[] = {
        {"--null-context", ""},
        {"--refuse {00000800-0901-11D1-8B06-00A024406D59}", ""},
        {"--refuse {00000000-0901-11D1-8B06-00A024406D59}", ""},
        {"--refuse {00000600-0901-11D1-8B06-00A024406D59}", ""},
        {"--refuse {00000101-0901-11D1-8B06-00A024406D59}", ""},
    };
    for (const auto& c : cases) {
        PluginDb db;
        PresetRows(db);
        // A watch would report this added entry, so empty output shows none was set.
        const HostRun run =
            RunStreamHost(db, kLivewatch + " " + c.option, "add LiveConnections.c composite\n");
        EXPECT_EQ(run.status, 0) << c.option << run.err;
        EXPECT_THAT(run.err, HasSubstr("livewatch: InitPlugin -> 0x80040009\n")) << c.option;
        EXPECT_EQ(run.out, c.out) << c.option;
        // All preset rows remain: 4 live and 5 active.
        EXPECT_EQ(db.LiveRows().size(), 4u) << c.option;
        EXPECT_EQ(db.ActiveRows().size(), 5u) << c.option;
        EXPECT_THAT(run.err, HasSubstr("references left: none\n")) << c.option;
    }
}

// With no LiveConnections in the registry, the watch goes on identifier 0, the root, and is not
// confirmed with "[ OK ]". The start still runs its action and clears the positive rows.
TEST(Livewatch, WithoutLiveConnectionsTheRootsChildrenCount) {
    PluginDb db;
    PresetRows(db);
    const HostRun run = RunStreamHost(db, kLivewatch + " --bare-registry",
                                      "add M composite\nadd M.MountPoint string /m/\nhold\n"
                                      "add c composite\nadd c.LongName buffer M\n"
                                      "add c.FileName buffer x.rm\ndeliver\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.err, HasSubstr("livewatch: InitPlugin -> 0x00000000\n"));
    // rfind from position 0 can match only at the start, so this checks that the output begins
    // with the watch line and the start's action.
    EXPECT_EQ(
        run.out.rfind(
            "debug: set watches =  m_LiveConnections[0].id >> 0 \n" + ActionLines(db.name()), 0),
        0u)
        << run.out;
    EXPECT_THAT(run.out, Not(HasSubstr("[ OK ]")));
    // Every property added at the root is taken for a live connection: M (1) and c (3).
    EXPECT_THAT(db.LiveRows(), ElementsAre("-3|neg", "0|zero", "1|", "3|/m/x.rm"));
}

TEST(Livewatch, ServerStoppedEveryActionWritesItsLinesAndChangesNothing) {
    PluginDb db;
    PresetRows(db);
    const HostRun run =
        RunStreamHost(db, kLivewatch, kTwoLiveConnections + "delete LiveConnections.c1\n",
                      "MYSQL_UNIX_PORT=" + plugintest::Quoted((db.dir() / "no-server.sock")));
    EXPECT_EQ(run.status, 0) << run.err;
    // An action that reads the settings but cannot connect prints the settings line and then the
    // closing line.
    const std::string failed = "Reading Config File..\nReading Config File.. localhost " +
                               db.name() + " root \nClosing connection from mysql database...\n";
    // Start, two additions, one deletion: four actions, each refused.
    std::size_t actions = 0;
    for (std::size_t at = run.out.find(failed); at != std::string::npos;
         at = run.out.find(failed, at + 1)) {
        ++actions;
    }
    EXPECT_EQ(actions, 4u) << run.out;
    // The line printed once a connection is being made does not appear at all.
    EXPECT_THAT(run.out, Not(HasSubstr("Connecting to MySQL Server..")));
    std::size_t errors = 0;
    for (std::size_t at = run.err.find("Failed to connect to database: Error: \n");
         at != std::string::npos;
         at = run.err.find("Failed to connect to database: Error: \n", at + 1)) {
        ++errors;
    }
    // There is one connection failure for each of the four actions.
    EXPECT_EQ(errors, 4u) << run.err;
    // No row changed, so even the start's clearing did not happen.
    EXPECT_EQ(db.LiveRows().size(), 4u);
    EXPECT_EQ(db.ActiveRows().size(), 5u);
}

TEST(Livewatch, MissingSettingsFileLeavesTheDatabaseAlone) {
    PluginDb db;
    PresetRows(db);
    // The plug-in reads qmconfig.cfg from the database's folder, so removing it there leaves
    // nothing to read.
    std::filesystem::remove(db.dir() / "qmconfig.cfg");
    const HostRun run = RunStreamHost(db, kLivewatch, kTwoLiveConnections);
    EXPECT_EQ(run.status, 0) << run.err;
    // Without settings, each action prints the bare "Reading Config File.." line and the closing
    // line, with no words read.
    const std::string start =
        kWatchLines + "Reading Config File..\nClosing connection from mysql database...\n";
    EXPECT_EQ(run.out.substr(0, start.size()), start);
    EXPECT_THAT(run.out, Not(HasSubstr("Connecting")));
    // One line for each of the three actions (start and two additions).
    std::size_t lines = 0;
    for (std::size_t at = run.err.find("Cannot read settings file qmconfig.cfg\n");
         at != std::string::npos; at = run.err.find("Cannot read settings file", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 3u) << run.err;
    // No row changed, since no action reached the database.
    EXPECT_EQ(db.LiveRows().size(), 4u);
    EXPECT_EQ(db.ActiveRows().size(), 5u);
}

TEST(Livewatch, SettingsFileFormsAndThePasswordIsNeverWritten) {
    // 1 + 297 + 1 = 299 characters, the longest word the settings reader accepts; one more byte
    // makes it refuse the file.
    const std::string longPassword = "L" + std::string(297, 'x') + "9";
    const struct {
        const char* what;
        std::string password;
        std::string separator;
        std::string tail;
    } cases[] = {
        {"words on separate lines", "Secr3t-word", "\n", "\n"},
        {"a password of 299 characters, the longest the file holds", longPassword, " ", ""},
        {"blanks and a line end", "an0ther", " ", "\r\n"},
    };
    for (const auto& c : cases) {
        PluginDb db;
        PresetRows(db);
        const std::string user = db.CreateUser(c.password);
        // The four words are joined by the case's separator and followed by its tail, e.g. host,
        // database, user and "Secr3t-word" each ending in "\n".
        db.WriteSettings("localhost" + c.separator + db.name() + c.separator + user + c.separator +
                         c.password + c.tail);
        const HostRun run = RunStreamHost(db, kLivewatch, "");
        EXPECT_EQ(run.status, 0) << c.what << run.err;
        // The settings line shows host, database and user followed by a blank, then the line
        // printed when a connection is being made.
        EXPECT_THAT(run.out, HasSubstr("Reading Config File.. localhost " + db.name() + " " + user +
                                       " \nConnecting to MySQL Server..\n"))
            << c.what;
        // The password is searched for in both streams together.
        EXPECT_THAT(run.out + run.err, Not(HasSubstr(c.password))) << c.what;
        // Two rows left, -3 and 0, show that the start connected and cleared cids 7 and 12.
        EXPECT_EQ(db.LiveRows().size(), 2u) << c.what;
    }
}

// A password the database refuses gives the same failure line as a missing server, keeps all 4
// live rows and is not printed.
TEST(Livewatch, AWrongPasswordIsAFailedConnection) {
    PluginDb db;
    PresetRows(db);
    const std::string user = db.CreateUser("right-one");
    db.WriteSettings("localhost " + db.name() + " " + user + " wrong-one");
    const HostRun run = RunStreamHost(db, kLivewatch, "");
    EXPECT_EQ(run.err.find("Failed to connect to database: Error: \n") != std::string::npos, true)
        << run.err;
    EXPECT_THAT(run.out + run.err, Not(HasSubstr("wrong-one")));
    EXPECT_EQ(db.LiveRows().size(), 4u);
}

}  // namespace
