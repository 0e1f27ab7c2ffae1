#pragma once
// A countwatch server in the test's own process, working in the database's folder, so that a test
// can act on the database between a player's events, or send players from several threads.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "host.h"
#include "plugin_db.h"
#include "support/current_folder.h"

namespace plugintest {

class CountServer {
public:
    explicit CountServer(const PluginDb& db) : log_(std::fopen("/dev/null", "w")) {
        std::filesystem::current_path(db.dir().path());
        streamhost::HostOptions options;
        options.plugins = {COUNTWATCH_PLUGIN};
        host_.emplace(options, log_);
        std::string error;
        EXPECT_TRUE(host_->LoadPlugins(error)) << error;
    }
    ~CountServer() {
        host_.reset();
        std::fclose(log_);
    }
    CountServer(const CountServer&) = delete;
    CountServer& operator=(const CountServer&) = delete;

    // One script command; a player's commands may come from any thread.
    void Run(const std::string& command) {
        std::string error;
        EXPECT_TRUE(host_->Execute(command, error)) << command << ": " << error;
        std::fflush(stdout);
    }

private:
    // First, so it holds the folder from before the server moved in.
    testing_support::CurrentFolderGuard currentFolder_;
    std::FILE* log_;
    std::optional<streamhost::Host> host_;
};

}  // namespace plugintest
