// A plug-in action ends within its time however the database and the name servers behave, and an
// action that gave up has changed nothing, then or later: the server gives its statements up
// first, and a host name is looked up within the action's time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "fixtures/silent_name_server.h"
#include "plugin_db.h"
#include "support/db_admin.h"
#include "waiting.h"

namespace {

using plugintest::Clock;
using plugintest::HostRun;
using plugintest::kLivewatch;
using plugintest::PluginDb;
using plugintest::RunStreamHost;
using plugintest::SecondsSince;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// A plug-in action's time, and what a loaded machine may add to a run of stream-host.
constexpr double kActionLimit = 5.0;
constexpr double kSlack = 3.0;

// One live connection, identifier 5: livewatch's start and one insert, two actions.
const std::string kOneLiveConnection =
    "add Mounts composite\n"
    "add Mounts.live composite\n"
    "add Mounts.live.MountPoint string /live/\n"
    "hold\n"
    "add LiveConnections.c1 composite\n"
    "add LiveConnections.c1.LongName buffer Mounts.live\n"
    "add LiveConnections.c1.FileName buffer news.rm\n"
    "deliver\n";

// Another session holds a live connection's row for 8 s while livewatch starts: the server ends
// the start's delete before the action's time is out, and deletes nothing when the row is freed.
TEST(ServerGivesUpFirst, AStatementOnARowHeldPastTheActionsTimeChangesNothingLater) {
    PluginDb db;
    db.Exec("INSERT INTO live_connection (cid, cpath) VALUES (7, 'held')");
    testing_support::DbAdmin holder;
    holder.Exec("BEGIN");
    holder.Rows("SELECT * FROM " + db.name() + ".live_connection WHERE cid = 7 FOR UPDATE");

    const auto start = Clock::now();
    const HostRun run = RunStreamHost(db, kLivewatch, "");
    const double seconds = SecondsSince(start);
    std::this_thread::sleep_until(start + std::chrono::seconds(8));
    holder.Exec("ROLLBACK");
    testing_support::DbAdmin().WaitUntilQuiet(db.name());

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_LT(seconds, kActionLimit + kSlack);
    EXPECT_THAT(db.LiveRows(), ElementsAre("7|held"));
}

// The settings name a host to look up; the name servers never answer (a lookup would take 8 s).
struct LookupCase {
    const char* name;
    const char* host;
    bool connects;
};

class HostLookup : public ::testing::TestWithParam<LookupCase> {};

// The server listens on 127.0.0.1 alone: the name's first address, ::1, cannot be reached and
// the next is tried.
const std::string kHosts =
    "127.0.0.1 localhost\n"
    "::1 db.found.test\n"
    "127.0.0.1 db.found.test\n";

// A name that only the silent name server could answer fails each action's connection within the
// action's time, as a server that cannot be reached does; the lookups given up on end later on
// their own, inside the run and after it. A name in the hosts file still connects, over TCP.
TEST_P(HostLookup, IsPartOfTheActionsTime) {
    const LookupCase& c = GetParam();
    testing_support::SilentNameServer names(4);
    PluginDb db;
    db.WriteSettings(std::string(c.host) + " " + db.name() + " root ");
    const std::string around =
        "MYSQL_TCP_PORT=" + std::to_string(ORVANE_TEST_DB_PORT) + " " + names.Isolated(kHosts);

    const auto start = Clock::now();
    const HostRun run = RunStreamHost(db, kLivewatch, kOneLiveConnection, around);
    const double seconds = SecondsSince(start);

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.err, Not(HasSubstr("Sanitizer")));
    EXPECT_THAT(run.err, Not(HasSubstr("runtime error")));
    EXPECT_LT(seconds, 2 * kActionLimit + kSlack);
    if (c.connects) {
        EXPECT_EQ(plugintest::Occurrences(run.out, "Connecting to MySQL Server..\n"), 2u);
        EXPECT_THAT(db.LiveRows(), ElementsAre("5|/live/news.rm"));
        EXPECT_EQ(names.queries(), 0);
    } else {
        EXPECT_EQ(plugintest::Occurrences(run.err, "Failed to connect to database: Error: \n"), 2u);
        EXPECT_THAT(db.LiveRows(), ::testing::IsEmpty());
        EXPECT_GT(names.queries(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, HostLookup,
                         ::testing::Values(LookupCase{"NameServerNeverAnswers", "db.silent.test",
                                                      false},
                                           LookupCase{"NameInTheHostsFile", "db.found.test", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
