#pragma once
// The one way every program of the system opens a connection to the MySQL server, and what they
// all need once connected: the time an action has, statements that the server gives up within
// it, the escaping of a text and the quoting of a name.
#include <mysql.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace sql {

// How long one action may spend on the database in all, every step together: connecting, each
// statement and its answer, closing. A server that accepts and then stays silent, or answers a
// byte at a time, must not hold a program for good: the plug-ins run inside the streaming server
// and hold its players while they wait, so they give up sooner than the wizard and rmscan.
inline constexpr unsigned int kPluginWaitSeconds = 5;
inline constexpr unsigned int kProgramWaitSeconds = 30;

// The end of an action's time, for every connection that the thread opens and uses while it is
// in scope: each wait for the server gets only what is left of it, and once it has passed every
// wait ends at once, so the client library gives up on the step it was in. Deadlines nest; an
// inner one never ends later than the one around it.
class Deadline {
public:
    explicit Deadline(std::chrono::steady_clock::duration limit);
    ~Deadline();
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    // What is left, never below zero.
    std::chrono::milliseconds Left() const;

    // The innermost deadline of the calling thread, or null.
    static const Deadline* Current();

private:
    std::chrono::steady_clock::time_point end_;
    const Deadline* outer_;
};

// How long before the end of an action's time the server is to have given up a statement, or a
// lock wait inside one: its refusal then still reaches the client within the action's time, so a
// statement the client gave up on has surely changed nothing, and cannot change anything later.
inline constexpr std::chrono::milliseconds kServerMargin{1000};

// What is left of the thread's deadline less kServerMargin, never below zero: how long a wait at
// the server may still last. Nothing without a Deadline in scope.
std::optional<std::chrono::milliseconds> ServerTimeLeft();

// A time as seconds with three decimals ("3.250"), the same whatever the program's locale.
std::string SecondsText(std::chrono::milliseconds time);

// The system's 8-bit code page (Windows-1252) by its MySQL name. Texts travel as these bytes
// unchanged, and the server converts them for each column.
inline constexpr const char* kCodePage = "latin1";

// What mysql_real_connect takes; a null text leaves the library's default in force.
struct Account {
    const char* host = nullptr;
    const char* user = nullptr;
    const char* password = nullptr;
    const char* database = nullptr;
    unsigned int port = 0;
    const char* socket = nullptr;
    unsigned long flags = 0;
    // The server's idle limit for this session in seconds, 0 for the server's own (hours). A
    // session that holds a server lock takes a short one: a client suspended or cut off without
    // closing would otherwise keep the session, and the lock, that long.
    unsigned int idleSeconds = 0;
};

// Connects `record` (from mysql_init) and sets the code page (and the idle limit, if any) on the
// connection. Each wait of the connection, now and later, lasts at most `waitSeconds` and ends
// with the thread's current Deadline, if one is in scope. Under a Deadline the session's
// statements and lock waits are limited at the server (a MariaDB server: the limits are its own)
// to what is left of it less kServerMargin, in the same round trip as the code page. A host name
// other than "localhost" (which means the local socket to the client library) is looked up within
// that time too, and the library is handed its numeric addresses; a name not found in time fails
// the connection like a server that cannot be reached. The result is mysql_real_connect's: the
// record, or null on failure, with the error on the record.
MYSQL* Connect(MYSQL* record, const Account& account, unsigned int waitSeconds);

// Sends one statement, as mysql_real_query with its exact length; true when the server took it.
// Under a Deadline a MariaDB server is told to give the statement up, every lock wait in it
// included, kServerMargin before the deadline as it stands when the statement is sent, at no
// extra round trip; another server gets the statement as it is. When less than the margin is left
// the statement is not sent, and the record carries the error of a statement that ran out of its
// time.
bool Query(MYSQL* db, std::string_view statement);

// `text` escaped with the client library's escaping for this connection, to stand between quotes
// in a statement.
std::string Escape(MYSQL* db, std::string_view text);

// A name between backticks with any backtick in it doubled, so that it can only name one table,
// column or database.
std::string QuoteIdentifier(std::string_view name);

}  // namespace sql
