// Counts that a stalled database server delays but never loses: a counted player's change that a
// wait ended is kept and made once the server answers again, in order, by the plug-in on its own,
// and at the latest when the streaming server ends; no player's callback waits for it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "count_server.h"
#include "host_process.h"
#include "plugin_db.h"
#include "support/db_admin.h"
#include "waiting.h"

namespace {

using plugintest::Clock;
using plugintest::CountLock;
using plugintest::CountServer;
using plugintest::PluginDb;
using plugintest::SecondsSince;
using plugintest::WaitFor;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using testing_support::DbAdmin;
using Rows = std::vector<std::string>;

// A plug-in action's time in all, and what a loaded machine may add to it.
constexpr double kActionLimit = 5.0;
constexpr double kSlack = 3.0;

// Another session holds the row of /clip.rm (SELECT ... FOR UPDATE) for 8 s while a player of it
// arrives: the arrival's callback is back within its limit, the count is made once the row is
// free, and the player's departure takes it back: exact.
TEST(DelayedCounts, AnArrivalWhileAnotherSessionHoldsTheRowIsCountedAndCountedDown) {
    PluginDb db;
    db.Exec("INSERT INTO active_connection (cpath, ccount) VALUES ('/clip.rm',3)");
    std::atomic<bool> holding{false};
    std::thread holder([&] {
        DbAdmin other;
        other.Exec("USE " + db.name());
        other.Exec("BEGIN");
        other.Rows("SELECT ccount FROM active_connection WHERE cpath='/clip.rm' FOR UPDATE");
        holding = true;
        std::this_thread::sleep_for(std::chrono::seconds(8));
        other.Exec("COMMIT");
    });
    ASSERT_TRUE(WaitFor([&] { return holding.load(); }, Clock::now(), 10.0));
    {
        CountServer server(db);
        server.Run("connect 1");
        const auto arriving = Clock::now();
        server.Run("url 1 clip.rm");
        EXPECT_LT(SecondsSince(arriving), kActionLimit + kSlack);
        holder.join();
        EXPECT_TRUE(
            WaitFor([&] { return db.ActiveRows() == Rows{"/clip.rm|4"}; }, Clock::now(), 15.0))
            << ::testing::PrintToString(db.ActiveRows());
        server.Run("done 1");
        EXPECT_TRUE(
            WaitFor([&] { return db.ActiveRows() == Rows{"/clip.rm|3"}; }, Clock::now(), 15.0))
            << ::testing::PrintToString(db.ActiveRows());
    }
}

// While an arrival is owed, the player's departure and a later player go behind it, each
// callback back at once: once the count lock is free they are made in order, so the departure
// takes back its own arrival and leaves no row behind.
TEST(DelayedCounts, ADepartureNeverOvertakesItsOwnArrival) {
    PluginDb db;
    DbAdmin other;
    other.Rows("SELECT GET_LOCK(" + CountLock(db) + ", 0)");
    CountServer server(db);
    server.Run("connect 1");
    server.Run("url 1 a.rm");
    const auto behind = Clock::now();
    server.Run("done 1");
    server.Run("connect 2");
    server.Run("url 2 mark.rm");
    EXPECT_LT(SecondsSince(behind), kSlack);
    EXPECT_THAT(db.ActiveRows(), IsEmpty());

    other.Rows("SELECT RELEASE_LOCK(" + CountLock(db) + ")");
    EXPECT_TRUE(WaitFor([&] { return db.ActiveRows() == Rows{"/mark.rm|1"}; }, Clock::now(), 20.0))
        << ::testing::PrintToString(db.ActiveRows());
    server.Run("done 2");
    EXPECT_TRUE(WaitFor([&] { return db.ActiveRows().empty(); }, Clock::now(), 10.0));
}

// An arrival owed when the streaming server is stopped: the server's end makes it once the count
// lock is free, before the process is gone.
TEST(DelayedCounts, TheServersEndMakesWhatIsOwed) {
    PluginDb db;
    DbAdmin other;
    other.Rows("SELECT GET_LOCK(" + CountLock(db) + ", 0)");
    plugintest::HostProcess server(db);
    EXPECT_GE(server.Until("connect 1", "conn 1 countwatch: OnConnectionDone", 10.0), 0);
    EXPECT_GE(server.Until("url 1 a.rm", "conn 1 countwatch: OnURLDone", 10.0), 0);
    std::thread freer([&] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        other.Rows("SELECT RELEASE_LOCK(" + CountLock(db) + ")");
    });
    const auto stopping = Clock::now();
    EXPECT_EQ(server.Finish(), 0);
    freer.join();
    EXPECT_LT(SecondsSince(stopping), 2 * kActionLimit + kSlack);
    EXPECT_THAT(db.ActiveRows(), ElementsAre("/a.rm|1"));
    EXPECT_THAT(server.rest(), Not(HasSubstr("Could not count")));
}

}  // namespace
