#include "common/sql_connection.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>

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

MYSQL* Connect(MYSQL* record, const Account& account, unsigned int waitSeconds) {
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
    if (mysql_real_connect(record, account.host, account.user, account.password, account.database,
                           account.port, account.socket, account.flags) == nullptr) {
        return nullptr;
    }
    // The code page declared at connect is dropped by a server that skips the character-set
    // handshake; setting it on the open connection reaches every server. This costs a round trip,
    // which also carries the session's idle limit. The client side already has the code page
    // from the connect option, so the escaping matches.
    std::string session = std::string("SET NAMES ") + kCodePage;
    if (account.idleSeconds != 0)
        session += ", SESSION wait_timeout = " + std::to_string(account.idleSeconds);
    if (mysql_real_query(record, session.data(), session.size()) != 0)
        return nullptr;
    return record;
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
