// Both plug-ins run by stream-host under valgrind through every event they handle: no invalid
// access and nothing leaked, in the plug-ins or in what they hold of the server's.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "plugin_db.h"

namespace {

using plugintest::PluginDb;
using plugintest::RunStreamHost;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(Valgrind, BothPluginsRunClean) {
    PluginDb db;
    // The script takes both plug-ins through registry additions, changes and deletions, interface
    // queries, a URL check and player connections, so that every path they handle runs under
    // valgrind.
    const std::string script =
        "add Mounts composite\n"
        "add Mounts.MountPoint string /live/\n"
        "hold\n"
        "add LiveConnections.c1 composite\n"
        "add LiveConnections.c1.LongName buffer Mounts\n"
        "add LiveConnections.c1.FileName buffer news.rm?start=10\n"
        "deliver\n"
        "add LiveConnections.broken composite\n"
        "set Mounts.MountPoint /other/\n"
        "qi livewatch {00000602-0901-11D1-8B06-00A024406D59}\n"
        "qi livewatch {00000601-0901-11D1-8B06-00A024406D59}\n"
        "connect 1\n"
        "regid 1 LiveConnections.c1\n"
        "url 1 media/clip.rm?x=1\n"
        "url 1 media/other.rm\n"
        "begin 1\npause 1\nstop 1\n"
        "qi countwatch@1 {00002804-0901-11D1-8B06-00A024406D59}\n"
        "urlcheck countwatch@1\n"
        "connect 2\n"
        "url 2 vault/protected/a.rm\n"
        "connect 3\n"
        "done 3\n"
        "done 1\n"
        "delete LiveConnections.c1\n";
    // With --error-exitcode=99, any invalid access or any definite or indirect leak turns the exit
    // status nonzero, so the zero status checked below means none was found.
    const plugintest::HostRun run =
        RunStreamHost(db, plugintest::kLivewatch + " " + plugintest::kCountwatch, script,
                      "valgrind --quiet --error-exitcode=99 --leak-check=full "
                      "--show-leak-kinds=definite,indirect "
                      "--errors-for-leak-kinds=definite,indirect");
    EXPECT_EQ(run.status, 0) << run.err;
    // The host's own report that no reference to its objects is still held when it ends.
    EXPECT_THAT(run.err, HasSubstr("references left: none\n"));
    EXPECT_THAT(db.LiveRows(), ElementsAre("7|"));
    // The rows show the plug-ins still wrote their counts while running under valgrind.
    EXPECT_THAT(db.ActiveRows(), ElementsAre("/media/clip.rm|1", "/vault/protected/a.rm|1"));
}

}  // namespace
