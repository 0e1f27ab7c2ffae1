#pragma once
// Session settings for programs that put escaped texts into double quotes in their statements.
#include <mysql.h>

// Two server modes would undo the escaping of a double-quoted text: ANSI_QUOTES reads it as a
// name, and with NO_BACKSLASH_ESCAPES the escaping leaves double quotes as they are, so a text
// from outside could end its quotes early and change what the statement does. Takes those two
// modes (and the combined modes that bring ANSI_QUOTES) off the session; every other mode stays.
// False when the modes cannot be read or set: the caller then runs no statement of its own.
bool KeepQuotesMeaning(MYSQL* db);
