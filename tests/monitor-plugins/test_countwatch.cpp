// countwatch run by stream-host against the test database: one object per player connection,
// its lines, its answers and its counts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "plugin_db.h"

namespace {

using plugintest::ActionLines;
using plugintest::HostRun;
using plugintest::kCountwatch;
using plugintest::Occurrences;
using plugintest::PluginDb;
using plugintest::RunStreamHost;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// One connection walks through every event the script offers. The exact output match pins the
// spacing of the plug-in's lines, and the answers show one Done callback for each event, in the
// order the events came.
TEST(Countwatch, OneConnectionsLinesAnswersAndCount) {
    PluginDb db;
    // The query string survives in the printed lines but not in the stored path, as the row check
    // below shows.
    const std::string url = "media/clip.rm?start=10";
    const HostRun run = RunStreamHost(
        db, kCountwatch,
        "connect 1\nregid 1 LiveConnections\nurl 1 " + url + "\nbegin 1\npause 1\nstop 1\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // Two blanks after "is" and one blank before each line end are part of the output, so an exact
    // comparison fails on any change to them; one action runs, for the count up.
    EXPECT_EQ(run.out, "Adding " + url + " into the active_connection table \nActiveURL is  " +
                           url + " \n" + ActionLines(db.name(), "", true));
    // The stored path gains a leading "/" and loses everything from the first "?":
    // "media/clip.rm?start=10" becomes "/media/clip.rm" with count 1.
    EXPECT_THAT(db.ActiveRows(), ElementsAre("/media/clip.rm|1"));
    // The header reports load-multiple 1, which matches the per-connection objects whose lines
    // below carry a connection number.
    EXPECT_THAT(run.err, HasSubstr("loaded countwatch: GetPluginInfo -> 0x00000000 \"Quillmoor "
                                   "Counter Monitor Plug-in\" load-multiple 1 version "
                                   "0x00000000\n"));
    // The block is contiguous, so the regid event between connect and url produced no answer line
    // of its own.
    EXPECT_THAT(run.err, HasSubstr("conn 1 countwatch: InitPlugin -> 0x00000000\n"
                                   "conn 1 countwatch: OnConnectionDone 0x00000000\n"
                                   "conn 1 countwatch: OnURLDone 0x00000000\n"
                                   "conn 1 countwatch: OnBeginDone 0x00000000\n"
                                   "conn 1 countwatch: OnPauseDone 0x00000000\n"
                                   "conn 1 countwatch: OnStopDone 0x00000000\n"));
    // The server ends the open connection without OnDone: the object goes all the same and
    // gives back everything it held.
    EXPECT_THAT(run.err, HasSubstr("conn 1 countwatch: release -> 0\nreferences left: none\n"));
}

// Two connections share one path, the second with a query string, and ending connection 1 takes
// back the count its own URL added: 0 + 1 + 1 - 1 = 1.
TEST(Countwatch, DoneCountsTheRecordedPathDown) {
    PluginDb db;
    const std::string url = "media/clip.rm";
    const HostRun run = RunStreamHost(
        db, kCountwatch, "connect 1\nurl 1 " + url + "\nconnect 2\nurl 2 " + url + "?x\ndone 1\n");
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string up = "Adding " + url + " into the active_connection table \nActiveURL is  " +
                           url + " \n" + ActionLines(db.name(), "", true);
    // The second arrival prints its URL with "?x", while its count goes to the same cut path as
    // the first.
    const std::string up2 = "Adding " + url + "?x into the active_connection table \n" +
                            "ActiveURL is  " + url + "?x \n" + ActionLines(db.name(), "", true);
    // A departure prints the recorded URL and a Deleting line, then runs an action without the
    // extra arguments an arrival passes to ActionLines.
    const std::string down = "ActiveURL is  " + url + " \nDeleting " + url +
                             " from active_connection table\n" + ActionLines(db.name());
    EXPECT_EQ(run.out, up + up2 + down);
    EXPECT_THAT(db.ActiveRows(), ElementsAre("/media/clip.rm|1"));
    // OnDone sends no answer: connection 1 answered its connection and its URL only.
    EXPECT_EQ(Occurrences(run.err, "conn 1 countwatch: On"), 2u) << run.err;
}

// Matching on "protected" is case-sensitive: connections 1 and 3 get a "Url:" line and no URL
// answer, while connection 2, with a capital P, is answered like any other URL.
TEST(Countwatch, ProtectedUrlsAreCountedButNotAnswered) {
    PluginDb db;
    const HostRun run = RunStreamHost(db, kCountwatch,
                                      "connect 1\nurl 1 vault/protected/a.rm\n"
                                      "connect 2\nurl 2 vault/Protected/b.rm\n"
                                      "connect 3\nurl 3 vault/protected/a.rm?k=1\ndone 3\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("Url: vault/protected/a.rm\n"));
    EXPECT_THAT(run.out, Not(HasSubstr("Url: vault/Protected")));
    EXPECT_THAT(run.err, Not(HasSubstr("conn 1 countwatch: OnURLDone")));
    EXPECT_THAT(run.err, HasSubstr("conn 2 countwatch: OnURLDone 0x00000000\n"));
    EXPECT_THAT(run.err, Not(HasSubstr("conn 3 countwatch: OnURLDone")));
    // Protected paths are still counted up and down: a.rm goes 1, 2, then back to 1 when
    // connection 3 ends, and b.rm holds connection 2's single count.
    EXPECT_THAT(db.ActiveRows(), ElementsAre("/vault/protected/a.rm|1", "/vault/Protected/b.rm|1"));
}

// A second URL on the same object replaces the first as the path to count down, without taking
// back the first one's count.
TEST(Countwatch, TwoUrlsOnOneObjectCountDownOnlyTheSecond) {
    PluginDb db;
    const HostRun run =
        RunStreamHost(db, kCountwatch, "connect 1\nurl 1 first.rm\nurl 1 second.rm\ndone 1\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // first.rm keeps its count of 1, and no row for second.rm is listed once its 1 was taken back.
    EXPECT_THAT(db.ActiveRows(), ElementsAre("/first.rm|1"));
    // One departure gives one Deleting line, for the path recorded last.
    EXPECT_EQ(Occurrences(run.out, "Deleting "), 1u);
    EXPECT_THAT(run.out, HasSubstr("Deleting second.rm from active_connection table\n"));
    // Both requests were given back: the first when the second came, the second at the end.
    EXPECT_THAT(run.err, HasSubstr("references left: none\n"));
}

TEST(Countwatch, DoneWithoutAUrlCountsNothing) {
    PluginDb db;
    // The row for "/" is here so that counting down an empty path, which would become "/", would
    // show as a changed count.
    db.Exec("INSERT INTO active_connection (cpath, ccount) VALUES ('/',1),('/a.rm',1)");
    const HostRun run = RunStreamHost(db, kCountwatch, "connect 1\ndone 1\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // A departure with no recorded URL prints nothing and runs no action.
    EXPECT_THAT(run.out, IsEmpty());
    EXPECT_THAT(db.ActiveRows(), ElementsAre("/|1", "/a.rm|1"));
}

TEST(Countwatch, QuotesAndBackslashesInPathsAreStoredAndMatched) {
    PluginDb db;
    // The path holds a single quote, double quotes and a backslash, each of which needs escaping
    // inside SQL text.
    const std::string url = "it's a \"film\"\\cut.rm";
    const HostRun run = RunStreamHost(db, kCountwatch,
                                      "connect 1\nurl 1 " + url + "\nconnect 2\nurl 2 " + url +
                                          "\nconnect 3\nurl 3 " + url + "\ndone 2\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // Three arrivals and one departure on the same path give 3 - 1 = 2, stored byte for byte
    // behind the leading "/".
    EXPECT_THAT(db.ActiveRows(), ElementsAre("/" + url + "|2"));
}

TEST(Countwatch, LongUrlsAreCountedWhole) {
    PluginDb db;
    // 280 + 1 + 500 + 3 = 784 characters; connection 1's query string must be cut at its "?" and
    // nowhere earlier for both connections to land on one row.
    const std::string path = std::string(280, 'a') + "/" + std::string(500, 'b') + ".rm";
    const HostRun run = RunStreamHost(
        db, kCountwatch, "connect 1\nurl 1 " + path + "?q=1\nconnect 2\nurl 2 " + path + "\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // Both arrivals count the same 785-character stored path, so the count is 2.
    EXPECT_THAT(db.ActiveRows(), ElementsAre("/" + path + "|2"));
}

// Two rows share one path: the new count is read from the first (4), and 4 + 1 = 5 is written to
// both.
TEST(Countwatch, TwoRowsOfOnePathAreReadFromTheFirstAndAllWritten) {
    PluginDb db;
    db.Exec("INSERT INTO active_connection (cpath, ccount) VALUES ('/dup.rm',4),('/dup.rm',9)");
    const HostRun run = RunStreamHost(db, kCountwatch, "connect 1\nurl 1 dup.rm\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(db.ActiveRows(), ElementsAre("/dup.rm|5", "/dup.rm|5"));
}

// Connection 4's object is asked for five interfaces and given the URL check call. Each granted
// query reports the returned pointer's offset from the object and the count its release leaves.
TEST(Countwatch, QueryInterfaceAndUrlCheck) {
    PluginDb db;
    const HostRun run = RunStreamHost(db, kCountwatch,
                                      "connect 4\n"
                                      "qi countwatch@4 {00002600-0901-11D1-8B06-00A024406D59}\n"
                                      "qi countwatch@4 {00000000-0000-0000-C000-000000000046}\n"
                                      "qi countwatch@4 {00000C00-0901-11D1-8B06-00A024406D59}\n"
                                      "qi countwatch@4 {00002804-0901-11D1-8B06-00A024406D59}\n"
                                      "qi countwatch@4 {00000602-0901-11D1-8B06-00A024406D59}\n"
                                      "urlcheck countwatch@4\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // Finds the granted-query line for iid and returns the offset text before the comma, such as
    // "+0". A missing line fails the expectation and returns "", so the comparisons below still
    // run.
    auto offsetOf = [&](const std::string& iid) {
        const std::string line = "qi countwatch@4 " + iid + " -> 0x00000000 at ";
        const std::size_t at = run.err.find(line);
        EXPECT_NE(at, std::string::npos) << iid << "\n" << run.err;
        if (at == std::string::npos) {
            return std::string();
        }
        const std::size_t start = at + line.size();
        // When no line end follows, find gives npos and substr takes the rest of the text.
        const std::string rest = run.err.substr(start, run.err.find('\n', start) - start);
        // One reference is the server's: a query makes 2, its release gives back 1.
        EXPECT_THAT(rest, testing::EndsWith(", release -> 1")) << iid;
        return rest.substr(0, rest.find(','));
    };
    const std::string sink = offsetOf("{00002600-0901-11D1-8B06-00A024406D59}");
    const std::string unknown = offsetOf("{00000000-0000-0000-C000-000000000046}");
    const std::string plugin = offsetOf("{00000C00-0901-11D1-8B06-00A024406D59}");
    const std::string check = offsetOf("{00002804-0901-11D1-8B06-00A024406D59}");
    // The first of these interfaces sits at the object's own address, offset +0.
    EXPECT_EQ(sink, "+0");
    // Equal offsets mean both identifiers are answered with the same pointer, while the check
    // interface has a third pointer of its own.
    EXPECT_EQ(unknown, plugin);
    EXPECT_NE(plugin, sink);
    EXPECT_NE(check, sink);
    EXPECT_NE(check, plugin);
    // This identifier is refused with a null pointer.
    EXPECT_THAT(run.err, HasSubstr("qi countwatch@4 {00000602-0901-11D1-8B06-00A024406D59} -> "
                                   "0x80004002 null\n"));
    EXPECT_THAT(run.err, HasSubstr("urlcheck countwatch@4 -> 0x80040009\n"));
    // After the queries the object still goes away with all references returned.
    EXPECT_THAT(run.err, HasSubstr("conn 4 countwatch: release -> 0\nreferences left: none\n"));
}

// Whether InitPlugin gets no context or has one of two services refused, it reports 0x80004001,
// yet the object still answers its URL, counts it and releases everything.
TEST(Countwatch, InitPluginFailuresLeaveTheConnectionWorking) {
    const struct {
        const char* option;
        bool counts;
    } cases[] = {
        {"--null-context", true},
        {"--refuse {00000000-0901-11D1-8B06-00A024406D59}", true},
        {"--refuse {00000600-0901-11D1-8B06-00A024406D59}", true},
    };
    // Each case gets a fresh database so that one case's count cannot show in the next.
    for (const auto& c : cases) {
        PluginDb db;
        const HostRun run =
            RunStreamHost(db, kCountwatch + " " + c.option, "connect 1\nregid 1 1\nurl 1 a.rm\n");
        EXPECT_EQ(run.status, 0) << c.option << run.err;
        EXPECT_THAT(run.err, HasSubstr("conn 1 countwatch: InitPlugin -> 0x80004001\n"))
            << c.option;
        EXPECT_THAT(run.err, HasSubstr("conn 1 countwatch: OnURLDone 0x00000000\n")) << c.option;
        EXPECT_THAT(db.ActiveRows(), ElementsAre("/a.rm|1")) << c.option;
        EXPECT_THAT(run.err, HasSubstr("references left: none\n")) << c.option;
    }
}

// The arrival writes its lines and counts nothing; the player was not counted, so its departure
// writes its lines and has nothing to take back: it runs no action.
TEST(Countwatch, ServerStoppedTheArrivalWritesItsLinesAndNothingIsCountedDown) {
    PluginDb db;
    // Starting at 3 makes any count up or down visible.
    db.Exec("INSERT INTO active_connection (cpath, ccount) VALUES ('/a.rm',3)");
    const HostRun run =
        RunStreamHost(db, kCountwatch, "connect 1\nurl 1 a.rm\ndone 1\n",
                      "MYSQL_UNIX_PORT=" + plugintest::Quoted(db.dir() / "no-server.sock"));
    EXPECT_EQ(run.status, 0) << run.err;
    // The arrival prints its settings line and the closing line but no action lines, and the
    // departure prints only its own two lines. The lowercase "config" tells countwatch's lines
    // apart from livewatch's "Config".
    EXPECT_EQ(run.out,
              "Adding a.rm into the active_connection table \nActiveURL is  a.rm \n"
              "Reading config file..\nReading config file.. localhost " +
                  db.name() +
                  " root \nClosing connection from mysql database...\n"
                  "ActiveURL is  a.rm \nDeleting a.rm from active_connection table\n");
    // Exactly one failed connection: only the arrival tried to reach the database.
    EXPECT_EQ(Occurrences(run.err, "Failed to connect to database: Error: \n"), 1u);
    EXPECT_THAT(run.err, HasSubstr("conn 1 countwatch: OnURLDone 0x00000000\n"));
    // The row keeps 3 because neither a count up nor a count down took place.
    EXPECT_THAT(db.ActiveRows(), ElementsAre("/a.rm|3"));
}

}  // namespace
