#include "common/sql_connection.h"

#include <errmsg.h>
#include <mysqld_error.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "common/host_lookup.h"

namespace sql {

namespace {

thread_local const Deadline* currentDeadline = nullptr;

using Clock = std::chrono::steady_clock;

// The client library waits for its socket through this whenever a read or write cannot go on at
// once (MARIADB_OPT_IO_WAIT), with its own per-step timeout in milliseconds (negative: none). A
// per-step timeout alone does not bound a step: a server that sends one byte before each timeout
// runs out keeps the step going. Here every wait also ends with the thread's deadline; 0 answers
// a timeout, and the library then gives up on the connection.
int WaitForSocket(my_socket socket, my_bool forReading, int timeoutMs) {
    pollfd waiting{socket, static_cast<short>(forReading ? POLLIN : POLLOUT), 0};
    const Clock::time_point stepEnd = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::optional<long long> wait;  // none: no limit
        if (timeoutMs >= 0) {
            wait = std::max<long long>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(stepEnd - Clock::now())
                       .count());
        }
        if (const Deadline* deadline = Deadline::Current()) {
            const long long left = deadline->Left().count();
            wait = wait ? std::min(*wait, left) : left;
        }
        const int ready =
            poll(&waiting, 1, wait ? static_cast<int>(std::min<long long>(*wait, INT_MAX)) : -1);
        if (ready >= 0 || errno != EINTR)
            return ready;
    }
}

unsigned int SecondsUpTo(unsigned int most) {
    const Deadline* deadline = Deadline::Current();
    if (deadline == nullptr)
        return most;
    // Whole seconds rounded up: the deadline itself ends the waits on time.
    const long long left = (deadline->Left().count() + 999) / 1000;
    return static_cast<unsigned int>(std::clamp<long long>(left, 1, most));
}

// An error of the client's own on the record, where mysql_errno and mysql_error find it, as the
// library sets its own.
void SetError(MYSQL* db, unsigned int number, const char* state, const std::string& text) {
    db->net.last_errno = number;
    std::snprintf(db->net.sqlstate, sizeof db->net.sqlstate, "%s", state);
    std::snprintf(db->net.last_error, sizeof db->net.last_error, "%s", text.c_str());
}

// The server's limits are MariaDB's (max_statement_time and SET STATEMENT); another server gets
// its statements as they are.
bool IsMariaDb(MYSQL* db) {
    const char* version = mysql_get_server_info(db);
    return version != nullptr && std::strstr(version, "MariaDB") != nullptr;
}

// The session's limits for what the action has left, to follow the code page in its SET: every
// statement and lock wait, however it is sent, ends at the server before the client gives up.
// Lock waits count in whole seconds; 0 means none.
std::string SessionLimits(MYSQL* db) {
    const std::optional<std::chrono::milliseconds> left = ServerTimeLeft();
    if (!left || !IsMariaDb(db))
        return {};
    // max_statement_time 0 would mean no limit at all.
    const std::chrono::milliseconds statement = std::max(*left, std::chrono::milliseconds(1));
    const std::string locks =
        std::to_string(std::chrono::duration_cast<std::chrono::seconds>(*left).count());
    return ", SESSION max_statement_time = " + SecondsText(statement) +
           ", SESSION lock_wait_timeout = " + locks +
           ", SESSION innodb_lock_wait_timeout = " + locks;
}

// Whether `host` is a name to look up. The library takes no host, and "localhost", for its local
// socket, and an address written out needs no lookup.
bool IsNameToLookUp(const char* host) {
    return host != nullptr && host[0] != '\0' && std::strcmp(host, "localhost") != 0 &&
           !IsNumericHost(host);
}

// The library's errors for a server that could not be reached at an address.
bool CouldNotReach(unsigned int error) {
    return error == CR_CONNECTION_ERROR || error == CR_CONN_HOST_ERROR;
}

// One attempt with every option set afresh: a failed attempt may leave the record without them.
MYSQL* ConnectTo(MYSQL* record, const Account& account, const char* host,
                 unsigned int waitSeconds) {
    // With this client library the connect timeout also ends the wait for the server's greeting,
    // which is where a server that accepts and never answers holds a client.
    const unsigned int wait = SecondsUpTo(waitSeconds);
    int (*waitForSocket)(my_socket, my_bool, int) = &WaitForSocket;
    if (mysql_options(record, MYSQL_OPT_CONNECT_TIMEOUT, &wait) != 0 ||
        mysql_options(record, MYSQL_OPT_READ_TIMEOUT, &wait) != 0 ||
        mysql_options(record, MYSQL_OPT_WRITE_TIMEOUT, &wait) != 0 ||
        mysql_optionsv(record, MARIADB_OPT_IO_WAIT, waitForSocket) != 0 ||
        mysql_options(record, MYSQL_SET_CHARSET_NAME, kCodePage) != 0) {
        return nullptr;
    }
    return mysql_real_connect(record, host, account.user, account.password, account.database,
                              account.port, account.socket, account.flags);
}

}  // namespace

Deadline::Deadline(Clock::duration limit) : end_(Clock::now() + limit), outer_(currentDeadline) {
    if (outer_ != nullptr)
        end_ = std::min(end_, outer_->end_);
    currentDeadline = this;
}

Deadline::~Deadline() {
    currentDeadline = outer_;
}

std::chrono::milliseconds Deadline::Left() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now());
    return std::max(left, std::chrono::milliseconds(0));
}

const Deadline* Deadline::Current() {
    return currentDeadline;
}

std::optional<std::chrono::milliseconds> ServerTimeLeft() {
    const Deadline* deadline = Deadline::Current();
    if (deadline == nullptr)
        return std::nullopt;
    return std::max(deadline->Left() - kServerMargin, std::chrono::milliseconds(0));
}

std::string SecondsText(std::chrono::milliseconds time) {
    const long long ms = std::max<long long>(time.count(), 0);
    const std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
    return std::to_string(ms / 1000) + "." + fraction;
}

MYSQL* Connect(MYSQL* record, const Account& account, unsigned int waitSeconds) {
    MYSQL* connected = nullptr;
    if (!IsNameToLookUp(account.host)) {
        connected = ConnectTo(record, account, account.host, waitSeconds);
    } else {
        // The library's own lookup would wait for the name servers as long as they take.
        std::chrono::milliseconds limit = std::chrono::seconds(waitSeconds);
        if (const Deadline* deadline = Deadline::Current())
            limit = std::min(limit, deadline->Left());
        const std::vector<std::string> addresses = LookUpHost(account.host, limit);
        if (addresses.empty()) {
            SetError(record, CR_UNKNOWN_HOST, "HY000",
                     "Unknown server host '" + std::string(account.host).substr(0, 100) + "'");
        }
        for (const std::string& address : addresses) {
            connected = ConnectTo(record, account, address.c_str(), waitSeconds);
            // As the library does with the addresses it looks up itself: the next one is tried
            // only when this one could not be reached.
            if (connected != nullptr || !CouldNotReach(mysql_errno(record)))
                break;
        }
    }
    if (connected == nullptr)
        return nullptr;
    // The code page declared at connect is dropped by a server that skips the character-set
    // handshake; setting it on the open connection reaches every server. This costs a round trip,
    // which also carries the session's idle limit and its limits for the action's time. The client
    // side already has the code page from the connect option, so the escaping matches.
    std::string session = std::string("SET NAMES ") + kCodePage;
    if (account.idleSeconds != 0)
        session += ", SESSION wait_timeout = " + std::to_string(account.idleSeconds);
    session += SessionLimits(record);
    if (mysql_real_query(record, session.data(), session.size()) != 0)
        return nullptr;
    return record;
}

bool Query(MYSQL* db, std::string_view statement) {
    const std::optional<std::chrono::milliseconds> left = ServerTimeLeft();
    if (!left || !IsMariaDb(db))
        return mysql_real_query(db, statement.data(), statement.size()) == 0;
    if (left->count() <= 0) {
        // Sent now, the statement could outlast the client's wait for its answer.
        SetError(db, ER_STATEMENT_TIMEOUT, "70100",
                 "Query execution was interrupted (max_statement_time exceeded)");
        return false;
    }
    // Lock waits count in whole seconds: rounded up here, so the statement's own limit ends a
    // wait, and the session's (rounded down when it connected) does not cut it short.
    const std::string locks = std::to_string((left->count() + 999) / 1000);
    std::string limited = "SET STATEMENT max_statement_time=" + SecondsText(*left) +
                          ", innodb_lock_wait_timeout=" + locks + ", lock_wait_timeout=" + locks +
                          " FOR ";
    limited += statement;
    return mysql_real_query(db, limited.data(), limited.size()) == 0;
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
