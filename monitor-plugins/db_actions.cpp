#include "db_actions.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/sql_connection.h"
#include "common/sql_session.h"
#include "plugin_settings.h"

namespace monitor {

namespace {

// The two spellings of the reading lines: IncrementUrlCount has always written its own.
struct ReadingLines {
    const char* start;
    const char* settings;
};
constexpr ReadingLines kReadingLines{"Reading Config File..\n", "Reading Config File.. "};
constexpr ReadingLines kIncrementReadingLines{"Reading config file..\n", "Reading config file.. "};

// A streaming server suspended inside an action, or cut off from the database, has its session
// ended by the server this long after its last word, and the count lock with it.
constexpr unsigned int kSessionIdleSeconds = sql::kPluginWaitSeconds + 2;

// How far an action's frame got: no connection (no settings, or the server refused it), no
// answer to the connection within the action's time, or connected with its statements run.
enum class Frame { kNoConnection, kNoAnswer, kRan };

// Whether the calling action's time has run out: a step that failed then had no answer.
bool TimeRanOut() {
    const sql::Deadline* deadline = sql::Deadline::Current();
    return deadline != nullptr && deadline->Left().count() == 0;
}

// The frame every action shares: settings, connection, the action's statements, closing.
template <class Statements>
Frame RunAction(const ReadingLines& lines, Statements&& statements) {
    // The action runs on a server thread and must give that thread back soon, however the
    // database server behaves: every step together, closing included, has this long.
    const sql::Deadline deadline{std::chrono::seconds(sql::kPluginWaitSeconds)};
    MYSQL* db = mysql_init(nullptr);
    if (db == nullptr) {
        std::fputs("Failed to connect to database: Error: \n", stderr);
        return Frame::kNoConnection;
    }
    Frame frame = Frame::kNoConnection;
    std::fputs(lines.start, stdout);
    const SettingsRead read = ReadPluginSettings();
    const std::optional<PluginSettings>& settings = read.settings;
    if (!settings) {
        std::fputs(SettingsProblemLine(read.problem).c_str(), stderr);
    } else {
        // The password is never written.
        std::printf("%s%s %s %s \n", lines.settings, settings->host.c_str(),
                    settings->database.c_str(), settings->user.c_str());
        if (sql::Connect(db,
                         {.host = settings->host.c_str(),
                          .user = settings->user.c_str(),
                          .password = settings->password.c_str(),
                          .database = settings->database.c_str(),
                          .idleSeconds = kSessionIdleSeconds},
                         sql::kPluginWaitSeconds) == nullptr) {
            std::fputs("Failed to connect to database: Error: \n", stderr);
            if (TimeRanOut()) {
                frame = Frame::kNoAnswer;
            }
        } else {
            std::fputs("Connecting to MySQL Server..\n", stdout);
            statements(db);
            frame = Frame::kRan;
        }
    }
    mysql_close(db);
    std::fputs("Closing connection from mysql database...\n", stdout);
    return frame;
}

// True when the server took the statement. A failure leaves the table as it was, and no line
// is written about it: the server gives up a statement before the action's time ends.
bool Run(MYSQL* db, const std::string& statement) {
    return sql::Query(db, statement);
}

std::string Escaped(MYSQL* db, std::string_view text) {
    return sql::Escape(db, text);
}

// Every count action of every streaming server on one database takes this lock first, so the
// select of a count and the write that follows it are never split by another process's action.
// One lock per database rather than per path: the server compares paths by their collation, so
// two different spellings can name the same rows. The wait stays below the action's time, so
// a refusal arrives as an answer. A streaming server suspended inside a count, or cut off from
// the database, has its session ended by the server a little after the action's time, and the
// lock with it.
constexpr sql::ServerLock kCountLock{.name = "CONCAT('orvane.active_connection.', MD5(DATABASE()))",
                                     .waitSeconds = sql::kPluginWaitSeconds - 1};

// The session for a count action: quotes keep their meaning and the count lock is held until
// the connection closes. When the lock is refused nothing is counted.
bool StartCounting(MYSQL* db) {
    return sql::KeepQuotesMeaning(db, &kCountLock);
}

// Whether a failed step of a count ended on a wait: the count lock's wait (answered without an
// error), a lock wait or a statement the server ended on its limit, or the action's own time.
// The step then changed nothing, and the same change can be made once the server answers again.
bool WaitRanOut(MYSQL* db) {
    switch (mysql_errno(db)) {
        case 0:
        case ER_LOCK_WAIT_TIMEOUT:
        case ER_STATEMENT_TIMEOUT:
            return true;
        default:
            return TimeRanOut();
    }
}

// What a step before the count's write leaves when it fails.
CountResult NotWritten(MYSQL* db) {
    return WaitRanOut(db) ? CountResult::kDelayed : CountResult::kFailed;
}

// Runs the count's write. A write that got no answer at all may have been taken by the server,
// so it counts as taken; a write the server answered with a failure changed nothing.
CountResult Write(MYSQL* db, const std::string& statement) {
    if (Run(db, statement)) {
        return CountResult::kApplied;
    }
    const unsigned int error = mysql_errno(db);
    if (error >= CR_MIN_ERROR && error <= CR_MAX_ERROR) {
        return CountResult::kApplied;
    }
    return NotWritten(db);
}

// A count action's frame: what became of the change.
template <class Count>
CountResult RunCount(const ReadingLines& lines, Count&& count) {
    CountResult result = CountResult::kFailed;
    switch (RunAction(lines, [&](MYSQL* db) { result = count(db); })) {
        case Frame::kNoConnection:
            return CountResult::kRefused;
        case Frame::kNoAnswer:
            return CountResult::kDelayed;
        case Frame::kRan:
            break;
    }
    return result;
}

// A count as the server gives it back: an optional sign and the leading digits; anything else,
// NULL included, reads as 0.
long long ReadCount(const char* field) {
    if (field == nullptr) {
        return 0;
    }
    return std::strtoll(field, nullptr, 10);
}

std::string Decimal(long long n) {
    return std::to_string(n);
}

std::string SignedId(std::uint32_t id) {
    return Decimal(static_cast<std::int32_t>(id));
}

// The count of the path's first row, or nothing when the select failed or found no row.
struct CountLookup {
    bool selected = false;
    bool found = false;
    long long count = 0;
};

CountLookup LookUpCount(MYSQL* db, const std::string& path) {
    CountLookup lookup;
    Run(db, "SELECT ccount FROM active_connection WHERE cpath='" + Escaped(db, path) + "'");
    if (mysql_field_count(db) == 0) {
        return lookup;
    }
    MYSQL_RES* result = mysql_store_result(db);
    if (result == nullptr) {
        return lookup;
    }
    lookup.selected = true;
    if (mysql_num_rows(result) > 0) {
        MYSQL_ROW row = mysql_fetch_row(result);
        lookup.found = row != nullptr;
        lookup.count = row != nullptr ? ReadCount(row[0]) : 0;
    }
    mysql_free_result(result);
    return lookup;
}

}  // namespace

std::string CutPath(std::string_view text) {
    if (text.find('?') == std::string_view::npos) {
        return std::string(text);
    }
    const std::size_t start = text.find_first_not_of('?');
    if (start == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(start, text.find('?', start) - start));
}

void ClearConnectionTables() {
    RunAction(kReadingLines, [](MYSQL* db) {
        Run(db, "DELETE FROM live_connection where cid>0");
        Run(db, "DELETE FROM active_connection where ccount>0");
    });
}

void InsertLiveConnection(std::string_view path, std::uint32_t id) {
    const std::string cut = CutPath(path);
    RunAction(kReadingLines, [&](MYSQL* db) {
        Run(db, "INSERT INTO live_connection (cid, cpath) VALUES (" + SignedId(id) + ", '" +
                    Escaped(db, cut) + "')");
    });
}

void DeleteLiveConnection(std::uint32_t id) {
    RunAction(kReadingLines,
              [&](MYSQL* db) { Run(db, "DELETE FROM live_connection where cid=" + SignedId(id)); });
}

CountResult IncrementUrlCount(std::string_view url) {
    const std::string path = "/" + CutPath(url);
    return RunCount(kIncrementReadingLines, [&](MYSQL* db) {
        if (!StartCounting(db)) {
            return NotWritten(db);
        }
        const CountLookup lookup = LookUpCount(db, path);
        if (!lookup.selected) {
            return NotWritten(db);
        }
        if (lookup.found) {
            return Write(db, "UPDATE active_connection SET ccount=" + Decimal(lookup.count + 1) +
                                 " WHERE cpath=\"" + Escaped(db, path) + "\"");
        }
        return Write(db, "INSERT INTO active_connection (cpath, ccount) VALUES ('" +
                             Escaped(db, path) + "', 1)");
    });
}

CountResult DecrementUrlCount(std::string_view url) {
    const std::string path = "/" + CutPath(url);
    return RunCount(kReadingLines, [&](MYSQL* db) {
        if (!StartCounting(db)) {
            return NotWritten(db);
        }
        const CountLookup lookup = LookUpCount(db, path);
        if (!lookup.selected) {
            return NotWritten(db);
        }
        if (!lookup.found) {
            return CountResult::kApplied;
        }
        if (lookup.count <= 1) {
            return Write(db,
                         "DELETE FROM active_connection WHERE cpath=\"" + Escaped(db, path) + "\"");
        }
        return Write(db, "UPDATE active_connection SET ccount=" + Decimal(lookup.count - 1) +
                             " WHERE cpath=\"" + Escaped(db, path) + "\"");
    });
}

}  // namespace monitor
