// Many player connections on several threads, opening and closing on the same few paths. However
// the count changes interleave, every count must end as exactly the number of connections still
// open on its path. Prints the throughput: each count change opens a database connection of its
// own, so this is the figure of a server under load.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host.h"
#include "plugin_db.h"

namespace {

using plugintest::PluginDb;

constexpr int kThreads = 8;
constexpr int kPaths = 3;
// Connections a thread keeps open at once; it closes a random one when it has more.
constexpr std::size_t kWindow = 5;
constexpr int kMostPerThread = 300;
// Bounded for CI: no new connection is opened after this.
constexpr std::chrono::seconds kBudget{8};

struct Open {
    int number;
    int path;
};

std::string Url(int path, int number) {
    return "live/feed" + std::to_string(path) + ".rm?session=" + std::to_string(number);
}

// The plug-ins' lines would drown everything else.
class QuietStdout {
public:
    QuietStdout() : saved_(dup(1)) {
        std::fflush(stdout);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
    }

private:
    int saved_;
};

TEST(PluginLoad, CountsStayExactUnderConcurrentConnections) {
    PluginDb db;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(db.dir().path());
    std::FILE* log = std::fopen("/dev/null", "w");

    std::vector<std::vector<Open>> stillOpen(kThreads);
    std::atomic<int> connections{0};
    std::atomic<int> failures{0};
    std::chrono::duration<double> elapsed{};
    std::vector<std::string> afterFirstPhase;
    {
        QuietStdout quiet;
        streamhost::HostOptions options;
        options.plugins = {COUNTWATCH_PLUGIN};
        streamhost::Host host(options, log);
        std::string error;
        ASSERT_TRUE(host.LoadPlugins(error)) << error;
        auto run = [&](const std::string& command) {
            std::string commandError;
            if (!host.Execute(command, commandError)) {
                ++failures;
            }
        };

        const auto start = std::chrono::steady_clock::now();
        const auto deadline = start + kBudget;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                std::mt19937 random(t);
                std::vector<Open>& open = stillOpen[t];
                for (int i = 0; i < kMostPerThread && std::chrono::steady_clock::now() < deadline;
                     ++i) {
                    const Open connection{t * 1'000'000 + i, static_cast<int>(random() % kPaths)};
                    run("connect " + std::to_string(connection.number));
                    run("url " + std::to_string(connection.number) + " " +
                        Url(connection.path, connection.number));
                    open.push_back(connection);
                    ++connections;
                    if (open.size() > kWindow) {
                        const std::size_t pick = random() % open.size();
                        run("done " + std::to_string(open[pick].number));
                        open.erase(open.begin() + pick);
                    }
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        afterFirstPhase = db.ActiveRows();

        // Everyone leaves, again on all threads at once.
        threads.clear();
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (const Open& connection : stillOpen[t]) {
                    run("done " + std::to_string(connection.number));
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
        elapsed = std::chrono::steady_clock::now() - start;
    }
    std::fclose(log);
    std::filesystem::current_path(before);

    EXPECT_EQ(failures.load(), 0);
    std::map<int, int> open;
    for (const auto& thread : stillOpen) {
        for (const Open& connection : thread) {
            ++open[connection.path];
        }
    }
    std::vector<std::string> expected;
    for (int path = 0; path < kPaths; ++path) {
        if (open[path] > 0) {
            expected.push_back("/live/feed" + std::to_string(path) + ".rm|" +
                               std::to_string(open[path]));
        }
    }
    std::vector<std::string> got = afterFirstPhase;
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    EXPECT_THAT(db.ActiveRows(), ::testing::IsEmpty());

    const double perSecond = connections.load() / elapsed.count();
    std::printf(
        "plugin load: %d player connections (%d count changes) on %d threads over %d "
        "paths in %.2f s: %.0f connections per second\n",
        connections.load(), 2 * connections.load(), kThreads, kPaths, elapsed.count(), perSecond);
    EXPECT_GT(connections.load(), kThreads * static_cast<int>(kWindow));
}

}  // namespace
