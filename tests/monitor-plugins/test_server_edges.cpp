// countwatch where the database server is not the only one using it or has stopped answering:
// several streaming servers counting one path at once, a count lock held elsewhere, and a server
// that accepts connections and never answers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/silent_server.h"
#include "plugin_db.h"
#include "waiting.h"

namespace {

using plugintest::Clock;
using plugintest::HostRun;
using plugintest::kCountwatch;
using plugintest::Occurrences;
using plugintest::PluginDb;
using plugintest::Quoted;
using plugintest::RunStreamHost;
using plugintest::SecondsSince;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr const char* kConnectFailed = "Failed to connect to database: Error: \n";
// A plug-in action's time in all.
constexpr double kWait = 5.0;

// Four streaming servers share the database and count players on one path at the same time:
// every count change of every process is kept.
TEST(CountsAcrossProcesses, SeveralServersOnOnePathKeepTheExactCount) {
    constexpr int kServers = 4;
    constexpr int kPlayers = 150;
    constexpr int kLeaving = 75;
    PluginDb db;
    std::vector<std::string> commands;
    for (int s = 0; s < kServers; ++s) {
        std::string script;
        for (int i = 1; i <= kPlayers; ++i) {
            script += "connect " + std::to_string(i) + "\nurl " + std::to_string(i) +
                      " live/feed.rm?server=" + std::to_string(s) + "\n";
        }
        for (int i = 1; i <= kLeaving; ++i) {
            script += "done " + std::to_string(i) + "\n";
        }
        const std::string name = "server" + std::to_string(s);
        testing_support::WriteFile(db.dir() / (name + ".txt"), script);
        commands.push_back(Quoted(STREAM_HOST) + " --workdir " + Quoted(db.dir().path()) + " " +
                           kCountwatch + " " + Quoted(db.dir() / (name + ".txt")) + " >" +
                           Quoted(db.dir() / (name + ".out")) + " 2>" +
                           Quoted(db.dir() / (name + ".err")));
    }
    std::vector<int> statuses(kServers, -1);
    std::vector<std::thread> servers;
    for (int s = 0; s < kServers; ++s) {
        servers.emplace_back([&, s] { statuses[s] = std::system(commands[s].c_str()); });
    }
    for (std::thread& server : servers) {
        server.join();
    }
    for (int s = 0; s < kServers; ++s) {
        EXPECT_EQ(statuses[s], 0) << s;
        const std::string err =
            testing_support::ReadFile(db.dir() / ("server" + std::to_string(s) + ".err"));
        EXPECT_EQ(Occurrences(err, kConnectFailed), 0u) << err;
    }
    EXPECT_THAT(db.ActiveRows(),
                ElementsAre("/live/feed.rm|" + std::to_string(kServers * (kPlayers - kLeaving))));
}

// The count lock held by another session for as long as the streaming server runs: the arrival
// is back within its time and owed, the server's end tries it again within its own time and then
// gives it up with a line that names it; once the lock is free again counting goes on.
TEST(CountsAcrossProcesses, ALockNeverHadDelaysTheCountUntilItIsGivenUp) {
    PluginDb db;
    db.Query("SELECT GET_LOCK(" + plugintest::CountLock(db) + ", 0)");
    const auto start = Clock::now();
    HostRun run = RunStreamHost(db, kCountwatch, "connect 1\nurl 1 media/clip.rm\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(db.ActiveRows(), IsEmpty());
    EXPECT_LT(SecondsSince(start), 3 * kWait + 3);
    EXPECT_THAT(run.err,
                HasSubstr("Could not count media/clip.rm up before the streaming server ended\n"));

    db.Query("SELECT RELEASE_LOCK(" + plugintest::CountLock(db) + ")");
    run = RunStreamHost(db, kCountwatch, "connect 1\nurl 1 media/clip.rm\n");
    EXPECT_THAT(db.ActiveRows(), ElementsAre("/media/clip.rm|1"));
}

// A URL in the system's 8-bit code page (0xE9 is "é") is counted under that character, and
// found again by the next count.
TEST(EightBitUrls, ArePathsOfTheSameCharacter) {
    PluginDb db;
    const HostRun run = RunStreamHost(
        db, kCountwatch, "connect 1\nurl 1 caf\xE9.rm\nconnect 2\nurl 2 caf\xE9.rm?x=1\n");
    EXPECT_EQ(run.status, 0) << run.err;
    const auto rows =
        db.Query("SELECT HEX(CONVERT(cpath USING utf8mb4)), ccount FROM active_connection");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "2F636166C3A92E726D");  // "/café.rm"
    EXPECT_EQ(rows[0][1], "2");
}

// A database server that accepts and never answers: the first arrival gives up within its wait
// with the line of a failed connection and is owed; the second arrival and the first player's
// departure go behind it without waiting. The server's end tries again within an attempt under
// way and its own time, and gives each change up with a line that names it.
TEST(StalledServer, EveryCountActionGivesUpWithinItsWait) {
    PluginDb db;
    testing_support::SilentServer silent(std::chrono::seconds(60));
    const auto start = Clock::now();
    const HostRun run =
        RunStreamHost(db, kCountwatch, "connect 1\nurl 1 a.rm\nconnect 2\nurl 2 b.rm\ndone 1\n",
                      "MYSQL_UNIX_PORT=" + Quoted(silent.socketPath()));
    const double seconds = SecondsSince(start);
    EXPECT_EQ(run.status, 0) << run.err;
    // Every attempt reached the silent server, waited there and failed with its line.
    EXPECT_GE(silent.accepted(), 2);
    EXPECT_EQ(Occurrences(run.err, kConnectFailed), static_cast<std::size_t>(silent.accepted()))
        << run.err;
    EXPECT_EQ(Occurrences(run.out, "Closing connection from mysql database...\n"),
              static_cast<std::size_t>(silent.accepted()));
    EXPECT_GT(seconds, 2 * (kWait - 1));
    EXPECT_LT(seconds, 3 * kWait + 5);
    EXPECT_THAT(run.err,
                HasSubstr("Could not count a.rm up before the streaming server ended\n"
                          "Could not count b.rm up before the streaming server ended\n"
                          "Could not count a.rm down before the streaming server ended\n"));
    EXPECT_THAT(db.ActiveRows(), IsEmpty());
}

}  // namespace
