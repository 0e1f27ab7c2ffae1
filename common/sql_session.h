#pragma once
// Session settings for programs that put escaped texts into double quotes in their statements.
#include <mysql.h>

#include <string_view>

namespace sql {

// A named lock of the server, held by the session until its connection closes. `name` is an SQL
// expression of the program's own, never a text from outside. The wait for it is at most
// `waitSeconds` and ends sql::kServerMargin before the thread's sql::Deadline, as it stands when
// the lock is asked for, so a refusal still arrives as an answer. The session should have a short
// idle limit (sql::Account::idleSeconds), so that a client that stops without closing its
// connection does not keep the lock for hours.
struct ServerLock {
    std::string_view name;
    unsigned int waitSeconds = 0;
};

// Two server modes would undo the escaping of a double-quoted text: ANSI_QUOTES reads it as a
// name, and with NO_BACKSLASH_ESCAPES the escaping leaves double quotes as they are, so a text
// from outside could end its quotes early and change what the statement does. A third,
// EMPTY_STRING_IS_NULL, would store a quoted empty text as NULL. Takes those modes (and the
// combined modes that bring ANSI_QUOTES) off the session; every other mode stays.
// With a lock, the same first statement also takes it, so serialising costs no round trip more.
// False when the modes cannot be read or set, or the lock is refused or not had within its wait:
// the caller then runs no statement of its own.
bool KeepQuotesMeaning(MYSQL* db, const ServerLock* lock = nullptr);

}  // namespace sql
