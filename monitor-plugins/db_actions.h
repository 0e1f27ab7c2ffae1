#pragma once
// The plug-ins' five database actions. Each reads the settings file afresh, opens a connection of
// its own, runs its statements, closes the connection and gives its caller no result: what happens
// in the database shows only in the lines it writes.
#include <cstdint>
#include <string>
#include <string_view>

namespace monitor {

// The path of a requested text: the text before its first "?", after any "?" at its very start.
// A text made only of "?" gives an empty path.
std::string CutPath(std::string_view text);

// livewatch: empties both connection tables of their positive rows when the server starts it.
void ClearConnectionTables();
// livewatch: one live_connection row with the server registry's identifier as cid.
void InsertLiveConnection(std::string_view path, std::uint32_t id);
void DeleteLiveConnection(std::uint32_t id);

// What became of a count change.
enum class CountResult {
    // The server took it, or was sent its write and gave no answer at all: the server may have
    // taken it, so it counts as taken.
    kApplied,
    // No settings, or the server refused the connection or the account: nothing changed.
    kRefused,
    // The server answered a step with a failure other than a wait: nothing changed.
    kFailed,
    // A wait ran out before the change was written: the action's time, the count lock's wait,
    // or a lock wait or statement the server ended on its limit. Nothing changed; the same change
    // can be made once the server answers again.
    kDelayed,
};

// countwatch: one player more or one fewer on the path of a URL. The select and the write that
// follows it are separate statements, kept together by a lock on the database server, so counts
// stay exact across any number of streaming servers, and threads of one, sharing the database.
CountResult IncrementUrlCount(std::string_view url);
CountResult DecrementUrlCount(std::string_view url);

}  // namespace monitor
