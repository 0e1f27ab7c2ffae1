// countwatch's time and its lock, bounded as a whole: a streaming server suspended inside a count,
// a link that stalls after the lock's answer, answers that come late or a byte at a time, players
// arriving together, and a player that was never counted leaving.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "count_server.h"
#include "fixtures/delaying_proxy.h"
#include "plugin_db.h"
#include "waiting.h"

namespace {

using plugintest::Clock;
using plugintest::CountLock;
using plugintest::HostRun;
using plugintest::kCountwatch;
using plugintest::PluginDb;
using plugintest::Quoted;
using plugintest::RunStreamHost;
using plugintest::SecondsSince;
using plugintest::WaitFor;
using std::chrono::milliseconds;
using std::chrono::seconds;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing_support::DelayingProxy;
using testing_support::ProxyOptions;

// A plug-in action's time in all, and what a loaded machine may add to it (a process to start,
// a library to load).
constexpr double kActionLimit = 5.0;
constexpr double kSlack = 3.0;

bool LockHeld(PluginDb& db) {
    const auto rows = db.Query("SELECT IS_USED_LOCK(" + CountLock(db) + ")");
    return rows.size() == 1 && rows[0][0].has_value();
}

ProxyOptions Late(milliseconds replyDelay) {
    ProxyOptions options;
    options.replyDelay = replyDelay;
    return options;
}

ProxyOptions ByteByByte(milliseconds byteGap) {
    ProxyOptions options;
    options.byteGap = byteGap;
    return options;
}

// The answer to the statement that takes the count lock held back, or the link stalled after it.
ProxyOptions AtTheLock(milliseconds delay, bool stall) {
    ProxyOptions options;
    options.marker = "GET_LOCK";
    options.markedDelay = delay;
    options.stallAfterMarked = stall;
    return options;
}

std::string TestServerSocket() {
    const char* socket = std::getenv("MYSQL_UNIX_PORT");
    return socket != nullptr ? socket : "";
}

// Another streaming server on the healthy link: two players on one path, counted exactly.
void AnotherServerCountsExactly(PluginDb& db) {
    db.Exec("DELETE FROM active_connection");
    const HostRun run =
        RunStreamHost(db, kCountwatch, "connect 1\nurl 1 other.rm\nconnect 2\nurl 2 other.rm\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(db.ActiveRows(), ElementsAre("/other.rm|2"));
}

// A streaming server stopped (SIGSTOP) while its count holds the lock: the database server ends
// the suspended session, and the lock with it, within seconds, and other servers count again.
TEST(CountLock, IsFreedWhenTheStreamingServerIsSuspendedInsideACount) {
    PluginDb db;
    // The lock's answer is held back a moment, so the count is caught holding the lock.
    DelayingProxy proxy(TestServerSocket(),
                        {.marker = "GET_LOCK", .markedDelay = milliseconds(1500)}, seconds(60));
    testing_support::WriteFile(db.dir() / "script.txt", "connect 1\nurl 1 a.rm\n");
    // Everything the child needs is made before the fork: the proxy's threads may hold locks.
    const std::string socketSetting = "MYSQL_UNIX_PORT=" + proxy.socketPath();
    std::vector<char*> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (std::string_view(*variable).substr(0, 16) != "MYSQL_UNIX_PORT=")
            environment.push_back(*variable);
    }
    environment.push_back(const_cast<char*>(socketSetting.c_str()));
    environment.push_back(nullptr);
    const std::string workdir = db.dir().path().string();
    const std::string script = db.dir() / "script.txt";
    const char* const arguments[] = {STREAM_HOST,       "--workdir",    workdir.c_str(), "--plugin",
                                     COUNTWATCH_PLUGIN, script.c_str(), nullptr};
    const int null = open("/dev/null", O_WRONLY);
    const pid_t server = fork();
    if (server == 0) {
        dup2(null, 1);
        dup2(null, 2);
        execve(STREAM_HOST, const_cast<char* const*>(arguments), environment.data());
        _exit(127);
    }
    close(null);
    ASSERT_GT(server, 0);
    const bool caught = WaitFor([&] { return LockHeld(db); }, Clock::now(), 10.0);
    kill(server, SIGSTOP);
    const auto stopped = Clock::now();
    EXPECT_TRUE(caught) << "the count never held the lock";

    EXPECT_TRUE(WaitFor([&] { return !LockHeld(db); }, stopped, 15.0))
        << "the lock is still held 15 s after the server stopped";
    AnotherServerCountsExactly(db);

    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
}

// The link stalls right after the lock's answer, on every connection: the arrival gives up within
// its time and is owed, each later try stalls the same way, and the server's end gives the change
// up, within one try under way and its own time, with a line that names it. No close reaches the
// database server, and it still ends each session and frees the lock.
TEST(CountLock, IsFreedWhenTheLinkStallsAfterTheLockAnswer) {
    PluginDb db;
    DelayingProxy proxy(TestServerSocket(), AtTheLock(milliseconds(0), true), seconds(60));
    const auto start = Clock::now();
    const HostRun run = RunStreamHost(db, kCountwatch, "connect 1\nurl 1 a.rm\n",
                                      "MYSQL_UNIX_PORT=" + Quoted(proxy.socketPath()));
    const auto ended = Clock::now();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_LT(SecondsSince(start), 3 * kActionLimit + kSlack);
    EXPECT_GE(proxy.markedReplies(), 2);
    EXPECT_THAT(run.err, HasSubstr("Could not count a.rm up before the streaming server ended\n"));

    EXPECT_TRUE(WaitFor([&] { return !LockHeld(db); }, ended, 15.0))
        << "the lock is still held 15 s after the server ended";
    AnotherServerCountsExactly(db);
}

// Every answer late, or sent a byte at a time: each action ends within its time in all, however
// many steps it has, and counts nothing it could not finish; a link only a little late still
// counts, and counts down.
TEST(ActionTime, IsBoundedAsAWholeOnASlowLink) {
    struct Case {
        const char* what;
        ProxyOptions options;
        bool counts;
    };
    const Case cases[] = {
        {"every answer 2 s late", Late(milliseconds(2000)), false},
        {"one byte every 1.5 s", ByteByByte(milliseconds(1500)), false},
        {"every answer 0.3 s late", Late(milliseconds(300)), true},
    };
    for (const Case& c : cases) {
        PluginDb db;
        DelayingProxy proxy(TestServerSocket(), c.options, seconds(40));
        const std::string throughProxy = "MYSQL_UNIX_PORT=" + Quoted(proxy.socketPath());
        for (const char* script : {"connect 1\nurl 1 a.rm\n", "connect 1\nurl 1 b.rm\ndone 1\n"}) {
            const auto start = Clock::now();
            const HostRun run = RunStreamHost(db, kCountwatch, script, throughProxy);
            const double actions = plugintest::Occurrences(run.out, "Closing connection");
            EXPECT_EQ(run.status, 0) << c.what << run.err;
            EXPECT_LT(SecondsSince(start), actions * kActionLimit + kSlack) << c.what << script;
        }
        if (c.counts)
            EXPECT_THAT(db.ActiveRows(), ElementsAre("/a.rm|1")) << c.what;
        else
            EXPECT_THAT(db.ActiveRows(), IsEmpty()) << c.what;
        EXPECT_FALSE(LockHeld(db)) << c.what;
    }
}

// Players `first`.. on `path` arrive at `server` at once, each on its own thread; how long each
// took.
std::vector<double> ArriveTogether(plugintest::CountServer& server, int first, int players,
                                   const std::string& path) {
    std::vector<double> took(static_cast<std::size_t>(players));
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (int i = 0; i < players; ++i) {
        threads.emplace_back([&, i] {
            const std::string id = std::to_string(first + i);
            server.Run("connect " + id);
            server.Run("url " + id + " " + path);
            took[static_cast<std::size_t>(i)] = SecondsSince(start);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    return took;
}

// Ten players arrive together while another session holds the count lock: none waits for another
// player's action, so each is back within one action's time, and each count is owed. Once the
// lock is free, ten more arriving together go behind them, and all twenty are counted.
TEST(PlayersTogether, EachIsBackWithinOneActionsTime) {
    constexpr int kPlayers = 10;
    PluginDb db;
    db.Query("SELECT GET_LOCK(" + CountLock(db) + ", 0)");
    plugintest::CountServer server(db);
    for (double seconds : ArriveTogether(server, 1, kPlayers, "live/busy.rm"))
        EXPECT_LT(seconds, kActionLimit + kSlack);
    EXPECT_THAT(db.ActiveRows(), IsEmpty());

    db.Query("SELECT RELEASE_LOCK(" + CountLock(db) + ")");
    for (double seconds : ArriveTogether(server, 101, kPlayers, "live/free.rm"))
        EXPECT_LT(seconds, kActionLimit + kSlack);
    const std::vector<std::string> all{"/live/busy.rm|10", "/live/free.rm|10"};
    EXPECT_TRUE(WaitFor([&] { return db.ActiveRows() == all; }, Clock::now(), 20.0))
        << ::testing::PrintToString(db.ActiveRows());
}

// A player whose arrival the database refused (the settings name a database it does not have)
// was never counted: when it leaves it takes nothing from the player that was.
TEST(PlayersTogether, AnUncountedPlayerLeavingChangesNothing) {
    PluginDb db;
    plugintest::CountServer server(db);
    db.WriteSettings("localhost no_such_database_here root ");
    server.Run("connect 2");
    server.Run("url 2 live/feed.rm");
    db.WriteSettings("localhost " + db.name() + " root ");
    server.Run("connect 1");
    server.Run("url 1 live/feed.rm");
    EXPECT_THAT(db.ActiveRows(), ElementsAre("/live/feed.rm|1"));
    server.Run("done 2");
    EXPECT_THAT(db.ActiveRows(), ElementsAre("/live/feed.rm|1"));
    server.Run("done 1");
    EXPECT_THAT(db.ActiveRows(), IsEmpty());
}

}  // namespace
