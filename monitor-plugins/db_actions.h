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

// countwatch: one player more or one fewer on the path of a URL. The select and the write that
// follows it are separate statements, kept together by a lock on the database server, so counts
// stay exact across any number of streaming servers, and threads of one, sharing the database.
// IncrementUrlCount answers whether the server took the player's count; a player it did not
// count must not be counted down.
bool IncrementUrlCount(std::string_view url);
void DecrementUrlCount(std::string_view url);

}  // namespace monitor
