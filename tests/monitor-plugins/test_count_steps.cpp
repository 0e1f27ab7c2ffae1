// Counting up and down, one event at a time: the server runs in this process so that a test can
// set the count between the player's URL and the end of its connection.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "count_server.h"
#include "plugin_db.h"

namespace {

using plugintest::CountServer;
using plugintest::PluginDb;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Each case gives the /clip.rm row's count just before one event and the rows expected after it,
// in the order ActiveRows returns them.
struct StepCase {
    const char* what;
    // Spliced unquoted into the VALUES list, so "NULL" inserts an SQL NULL and "-5" a negative
    // number.
    const char* before;  // the path's count just before the event; nullptr: no row
    std::vector<std::string> after;
};

TEST(CountSteps, CountingDown) {
    const StepCase cases[] = {
        {"3 becomes 2", "3", {"/other.rm|7", "/clip.rm|2"}},
        {"1 is deleted", "1", {"/other.rm|7"}},
        {"0 is deleted", "0", {"/other.rm|7"}},
        {"a negative count is deleted", "-5", {"/other.rm|7"}},
        {"NULL reads as 0 and is deleted", "NULL", {"/other.rm|7"}},
        {"no row changes nothing", nullptr, {"/other.rm|7"}},
    };
    for (const StepCase& c : cases) {
        PluginDb db;
        // /other.rm at 7 shows that the event changes only its own path's row.
        db.Exec("INSERT INTO active_connection (cpath, ccount) VALUES ('/other.rm',7)");
        CountServer server(db);
        server.Run("connect 1");
        // The expected rows name /clip.rm, so the path gains a leading slash and loses its query
        // string.
        server.Run("url 1 clip.rm?start=5");
        // The arrival counted /clip.rm up to 1; replacing its row sets the count the departure
        // meets: "3" becomes 2, while 1, 0, a negative count or NULL deletes the row.
        db.Exec("DELETE FROM active_connection WHERE cpath='/clip.rm'");
        if (c.before != nullptr) {
            db.Exec(std::string("INSERT INTO active_connection (cpath, ccount) VALUES "
                                "('/clip.rm',") +
                    c.before + ")");
        }
        server.Run("done 1");
        EXPECT_THAT(db.ActiveRows(), ElementsAreArray(c.after)) << c.what;
    }
}

TEST(CountSteps, CountingUp) {
    const StepCase cases[] = {
        {"a new path gets 1", nullptr, {"/other.rm|7", "/clip.rm|1"}},
        {"4 becomes 5", "4", {"/other.rm|7", "/clip.rm|5"}},
        {"NULL reads as 0", "NULL", {"/other.rm|7", "/clip.rm|1"}},
        {"a negative count goes up by one", "-2", {"/other.rm|7", "/clip.rm|-1"}},
    };
    // Each case builds its own database and server, so no row carries over into the next case.
    for (const StepCase& c : cases) {
        PluginDb db;
        db.Exec("INSERT INTO active_connection (cpath, ccount) VALUES ('/other.rm',7)");
        // The row exists before the arrival reads it, so "-2" becomes -1 instead of a fresh 1.
        if (c.before != nullptr) {
            db.Exec(std::string("INSERT INTO active_connection (cpath, ccount) VALUES "
                                "('/clip.rm',") +
                    c.before + ")");
        }
        CountServer server(db);
        server.Run("connect 1");
        server.Run("url 1 clip.rm");
        EXPECT_THAT(db.ActiveRows(), ElementsAreArray(c.after)) << c.what;
    }
}

// Player 2 arrives while the settings name a database that does not exist, so it is not counted;
// only players 1 and 3 bring /a.rm to 2.
TEST(CountSteps, ASettingsChangeTakesEffectWithTheNextAction) {
    PluginDb db;
    CountServer server(db);
    server.Run("connect 1");
    server.Run("url 1 a.rm");
    db.WriteSettings("localhost no_such_database_here root ");
    server.Run("connect 2");
    server.Run("url 2 a.rm");
    db.WriteSettings("localhost " + db.name() + " root ");
    server.Run("connect 3");
    server.Run("url 3 a.rm");
    EXPECT_THAT(db.ActiveRows(), ElementsAre("/a.rm|2"));
}

}  // namespace
