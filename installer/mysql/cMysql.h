#pragma once
// The installer's one way to the MySQL server: a connection record of the client library with the
// library's operations as members. Connection settings are kept as properties that an empty
// argument does not overwrite; a failed real_connect tells the user itself and answers false;
// other failures raise cMysqlError. Rows come back as a Recordset whose values are all text.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "installer/mysql/recordset.h"

struct st_mysql;
struct st_mysql_res;

// A failure of a cMysql member: the client library's error number, the member ("cMysql::query")
// and the library's error text.
class cMysqlError : public std::runtime_error {
public:
    cMysqlError(std::int32_t number, std::string source, std::string description);

    std::int32_t number() const { return number_; }
    const std::string& source() const { return source_; }
    const std::string& description() const { return description_; }

private:
    std::int32_t number_;
    std::string source_;
    std::string description_;
};

class cMysql {
public:
    // Prepares a client record; raises 512, "cMysql::Initialize" when the library gives none.
    cMysql();
    // Closes the connection if one is open and frees the client record.
    ~cMysql();
    cMysql(const cMysql&) = delete;
    cMysql& operator=(const cMysql&) = delete;

    // Properties: set only stores, get returns what is stored.
    const std::string& user() const { return user_; }
    void set_user(std::string value) { user_ = std::move(value); }
    const std::string& Password() const { return password_; }
    void set_Password(std::string value) { password_ = std::move(value); }
    const std::string& host() const { return host_; }
    void set_host(std::string value) { host_ = std::move(value); }
    std::int32_t Port() const { return port_; }
    void set_Port(std::int32_t value) { port_ = value; }
    const std::string& DB() const { return db_; }
    void set_DB(std::string value) { db_ = std::move(value); }
    std::int32_t ClientFlags() const { return clientFlags_; }
    void set_ClientFlags(std::int32_t value) { clientFlags_ = value; }
    const std::string& Unix_Socket() const { return unixSocket_; }
    void set_Unix_Socket(std::string value) { unixSocket_ = std::move(value); }

    // Non-empty texts (and a port other than 3306, flags other than 0) are stored into the
    // properties; the connection uses the properties but the Port argument itself. On failure
    // the user is told "Setup cannot communicate with MySQL server with the given login and
    // password!" and the result is false; nothing is raised.
    bool real_connect(const std::string& host, const std::string& user, const std::string& Passwd,
                      const std::string& DB, std::int32_t Port, const std::string& Unix_Socket,
                      std::int32_t clientflag);
    // Connects with the host, user and password properties after storing the non-empty
    // arguments; raises "cMysql::connect" on failure.
    void connect(const std::string& host, const std::string& user, const std::string& Passwd);

    // Sends one statement; raises "cMysql::query" when the server refuses it. A statement with
    // rows gives its recordset (and its result becomes the current result); one without gives
    // none and leaves the current result as it was.
    std::unique_ptr<Recordset> query(const std::string& SQL);
    // As query, but only the first `length` bytes of the statement are sent.
    std::unique_ptr<Recordset> real_query(const std::string& query, std::int32_t length);

    std::int32_t affected_rows();
    void create_db(const std::string& DB);
    void debug_push(const std::string& DBUG_PUSH);
    void drop_db(const std::string& DB);
    void dump_debug_info();
    bool eof();
    std::int32_t err_no();
    std::string err_description();
    // `to_` receives the first `from_length` bytes of `from_`, escaped to stand between quotes
    // in a statement on this connection.
    void escape_string(std::string& to_, const std::string& from_, std::int32_t from_length);
    void free_result();
    std::string get_client_info();
    std::string get_host_info();
    std::string get_proto_info();
    std::string get_server_info();
    std::string info();
    std::int32_t Insert_ID();
    void Kill(std::int32_t PID);
    std::unique_ptr<Recordset> list_dbs(const std::string& wild);
    std::unique_ptr<Recordset> list_fields(const std::string& table, const std::string& wild);
    std::unique_ptr<Recordset> list_processes();
    std::unique_ptr<Recordset> list_tables(const std::string& wild);
    std::int32_t num_fields();
    std::int32_t num_rows();
    void ping();
    void Refresh(std::int32_t refresh_options);
    void select_db(const std::string& DB);
    void shutdown();
    std::string stat();
    std::int32_t thread_id();
    std::int32_t thread_safe();

private:
    [[noreturn]] void Raise(const char* source);
    // The session-mode guard on a fresh connection; false when the modes cannot be read or set.
    bool Guard();
    void StoreIfGiven(const std::string& host, const std::string& user, const std::string& Passwd);
    // Makes `result` the current result and returns its rows; nullptr gives none.
    std::unique_ptr<Recordset> TakeResult(st_mysql_res* result);
    // `show` ("SHOW TABLES") for the names that match the LIKE pattern `wild` (all when empty);
    // none when the server gives no list.
    std::unique_ptr<Recordset> ListLike(const char* show, const std::string& wild);
    std::unique_ptr<Recordset> ResultToRecordset(st_mysql_res* result);

    st_mysql* record_ = nullptr;     // the client record, from construction to destruction
    st_mysql* recordRef_ = nullptr;  // what the last init or connect gave back
    st_mysql_res* current_ = nullptr;

    std::string user_, password_, host_, db_, unixSocket_;
    std::int32_t port_ = 0;
    std::int32_t clientFlags_ = 0;
};

// Text from the client library: nothing, or a string that starts with NUL, is empty; otherwise
// the bytes up to the first NUL with blanks (not other white space) removed at both ends.
std::string CStringToText(const char* string);

// A 64-bit count of the library as a 32-bit signed number: its low 32 bits, so all ones is -1.
std::int32_t CountTo32(std::uint64_t count);
