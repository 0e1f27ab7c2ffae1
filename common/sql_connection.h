#pragma once
// The one way every program of the system opens a connection to the MySQL server, and what they
// all need once connected: the escaping of a text and the quoting of a name.
#include <mysql.h>

#include <string>
#include <string_view>

namespace sql {

// How long a connection waits for the server at any one step (connecting, reading an answer,
// sending a statement) before it gives up. A server that accepts and then stays silent must not
// hold a program for good: the plug-ins run inside the streaming server and hold its players
// while they wait, so they give up sooner than the wizard and rmscan.
inline constexpr unsigned int kPluginWaitSeconds = 5;
inline constexpr unsigned int kProgramWaitSeconds = 30;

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
};

// Connects `record` (from mysql_init) with the waits above and the code page declared. The
// result is mysql_real_connect's: the record, or null on failure, with the library's error on
// the record.
MYSQL* Connect(MYSQL* record, const Account& account, unsigned int waitSeconds);

// `text` escaped with the client library's escaping for this connection, to stand between quotes
// in a statement.
std::string Escape(MYSQL* db, std::string_view text);

// A name between backticks with any backtick in it doubled, so that it can only name one table,
// column or database.
std::string QuoteIdentifier(std::string_view name);

}  // namespace sql
