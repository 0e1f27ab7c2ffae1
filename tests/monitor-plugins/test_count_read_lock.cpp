// Sixteen streaming servers (stream-host processes with countwatch) whose players leave while
// another session holds the database's global read lock for 6 s, as a backup does: every
// callback is back within its limit, and once the lock is gone the servers make the counts they
// owe on their own, with no further player coming, so the table ends exact.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host_process.h"
#include "plugin_db.h"
#include "support/db_admin.h"
#include "waiting.h"

namespace {

using plugintest::Clock;
using plugintest::HostProcess;
using plugintest::PluginDb;
using plugintest::SecondsSince;
using plugintest::WaitFor;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr int kServers = 16;
constexpr int kPlayers = 30;
// A plug-in action's time, and what a loaded machine may add to a callback's.
constexpr double kActionLimit = 5.0;
constexpr double kSlack = 3.0;

// Runs `step(server, player)` for every player of every server, each server on a thread of its
// own; the longest time a step took, or a negative number when a step's line never came.
template <class Step>
double OnEveryServer(std::vector<std::unique_ptr<HostProcess>>& servers, Step step) {
    std::vector<double> longest(servers.size(), 0);
    std::vector<std::thread> threads;
    for (std::size_t s = 0; s < servers.size(); ++s) {
        threads.emplace_back([&, s] {
            for (int player = 1; player <= kPlayers; ++player) {
                const double took = step(*servers[s], player);
                longest[s] = took < 0 ? took : std::max(longest[s], took);
                if (took < 0)
                    return;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    return *std::min_element(longest.begin(), longest.end()) < 0
               ? -1
               : *std::max_element(longest.begin(), longest.end());
}

TEST(ReadLock, PlayersLeavingDuringABackupAreCountedDownOnceItEnds) {
    PluginDb db;
    std::vector<std::unique_ptr<HostProcess>> servers;
    for (int s = 0; s < kServers; ++s)
        servers.push_back(std::make_unique<HostProcess>(db));

    const double arriving = OnEveryServer(servers, [](HostProcess& server, int player) {
        const std::string n = std::to_string(player);
        if (server.Until("connect " + n, "conn " + n + " countwatch: OnConnectionDone", 30) < 0)
            return -1.0;
        return server.Until("url " + n + " live/feed.rm?p=" + n,
                            "conn " + n + " countwatch: OnURLDone", 30);
    });
    ASSERT_GE(arriving, 0) << "an arrival was not answered";
    ASSERT_THAT(db.ActiveRows(),
                ElementsAre("/live/feed.rm|" + std::to_string(kServers * kPlayers)));

    std::atomic<bool> locked{false};
    std::thread backup([&] {
        testing_support::DbAdmin other;
        other.Exec("FLUSH TABLES WITH READ LOCK");
        locked = true;
        std::this_thread::sleep_for(std::chrono::seconds(6));
        other.Exec("UNLOCK TABLES");
    });
    ASSERT_TRUE(WaitFor([&] { return locked.load(); }, Clock::now(), 30.0));
    const double leaving = OnEveryServer(servers, [](HostProcess& server, int player) {
        const std::string n = std::to_string(player);
        return server.Until("done " + n, "conn " + n + " countwatch: release", 30);
    });
    backup.join();
    std::printf("longest departure callback under the read lock: %.2f s\n", leaving);
    EXPECT_GE(leaving, 0) << "a departure never came back";
    EXPECT_LT(leaving, kActionLimit + kSlack);
    // The lock did hold the departures up.
    EXPECT_GT(leaving, 1.0);

    // No further player: the servers make what they owe by themselves.
    const auto unlocked = Clock::now();
    EXPECT_TRUE(WaitFor([&] { return db.ActiveRows().empty(); }, unlocked, 30.0))
        << ::testing::PrintToString(db.ActiveRows());
    std::printf("table exact %.2f s after the read lock ended\n", SecondsSince(unlocked));
    for (auto& server : servers)
        EXPECT_EQ(server->Finish(), 0);
    EXPECT_THAT(db.ActiveRows(), IsEmpty());
}

}  // namespace
