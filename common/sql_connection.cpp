#include "common/sql_connection.h"

namespace sql {

MYSQL* Connect(MYSQL* record, const Account& account, unsigned int waitSeconds) {
    // With this client library the connect timeout also ends the wait for the server's greeting,
    // which is where a server that accepts and never answers holds a client.
    const unsigned int wait = waitSeconds;
    if (mysql_options(record, MYSQL_OPT_CONNECT_TIMEOUT, &wait) != 0 ||
        mysql_options(record, MYSQL_OPT_READ_TIMEOUT, &wait) != 0 ||
        mysql_options(record, MYSQL_OPT_WRITE_TIMEOUT, &wait) != 0 ||
        mysql_options(record, MYSQL_SET_CHARSET_NAME, kCodePage) != 0) {
        return nullptr;
    }
    return mysql_real_connect(record, account.host, account.user, account.password,
                              account.database, account.port, account.socket, account.flags);
}

std::string Escape(MYSQL* db, std::string_view text) {
    // The library writes at most two bytes for each byte and a closing NUL.
    std::string out(text.size() * 2 + 1, '\0');
    const unsigned long length = mysql_real_escape_string(db, out.data(), text.data(),
                                                          static_cast<unsigned long>(text.size()));
    out.resize(length);
    return out;
}

std::string QuoteIdentifier(std::string_view name) {
    std::string quoted = "`";
    for (char c : name) {
        if (c == '`')
            quoted += '`';
        quoted += c;
    }
    quoted += '`';
    return quoted;
}

}  // namespace sql
