#include "common/sql_session.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "common/sql_connection.h"

namespace sql {

namespace {

// The lock's wait: its own, or what is left of the action's time less the server's margin,
// measured as the statement is made, just before it is sent.
std::string LockWait(const ServerLock& lock) {
    std::chrono::milliseconds wait = std::chrono::seconds(lock.waitSeconds);
    if (const std::optional<std::chrono::milliseconds> left = ServerTimeLeft())
        wait = std::min(wait, *left);
    return SecondsText(wait);
}

}  // namespace

bool KeepQuotesMeaning(MYSQL* db, const ServerLock* lock) {
    std::string query = "SELECT @@SESSION.sql_mode";
    if (lock != nullptr) {
        query += ", GET_LOCK(" + std::string(lock->name) + ", " + LockWait(*lock) + ")";
    }
    if (!Query(db, query))
        return false;
    MYSQL_RES* result = mysql_store_result(db);
    if (result == nullptr)
        return false;
    MYSQL_ROW row = mysql_fetch_row(result);
    const std::string modes = row != nullptr && row[0] != nullptr ? row[0] : "";
    // GET_LOCK answers 1 when the lock is had, 0 when the wait ran out and NULL on an error.
    const bool locked =
        lock == nullptr || (row != nullptr && row[1] != nullptr && std::string_view(row[1]) == "1");
    mysql_free_result(result);
    if (!locked)
        return false;

    static constexpr std::string_view kDropped[] = {"ANSI_QUOTES",
                                                    "NO_BACKSLASH_ESCAPES",
                                                    "EMPTY_STRING_IS_NULL",
                                                    "ANSI",
                                                    "DB2",
                                                    "MAXDB",
                                                    "MSSQL",
                                                    "ORACLE",
                                                    "POSTGRESQL"};
    std::string kept;
    bool dropped = false;
    for (std::size_t start = 0; start <= modes.size();) {
        const std::size_t end = std::min(modes.find(',', start), modes.size());
        const std::string_view mode = std::string_view(modes).substr(start, end - start);
        start = end + 1;
        if (mode.empty())
            continue;
        // Mode names are capitals, digits and underscores; anything else is not passed on.
        if (!std::all_of(mode.begin(), mode.end(), [](char c) {
                return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
            })) {
            return false;
        }
        if (std::find(std::begin(kDropped), std::end(kDropped), mode) != std::end(kDropped)) {
            dropped = true;
            continue;
        }
        if (!kept.empty())
            kept += ',';
        kept += mode;
    }
    if (!dropped)
        return true;
    const std::string set = "SET SESSION sql_mode = '" + kept + "'";
    return Query(db, set);
}

}  // namespace sql
