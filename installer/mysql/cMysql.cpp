/*
 * Wraps one client record of the MySQL library: the constructor allocates it, and the destructor
 * frees the current result and closes it. real_connect and connect first store the non-empty
 * arguments into the properties, connect through sql::Connect and then apply the session guard; if
 * either fails, recordRef_ is cleared. Statements go through sql::Query, and any result passes
 * through TakeResult, which keeps one current result and copies its rows into a text Recordset.
 * Failures become cMysqlError through Raise, except that real_connect tells the user and answers
 * false, and ListLike answers nullptr.
 */
#include "installer/mysql/cMysql.h"

#include <mysql.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "common/message_box.h"
#include "common/sql_connection.h"
#include "common/sql_session.h"

namespace {

// real_connect treats this port as not given: passing it leaves port_ as it was.
constexpr std::int32_t kDefaultPort = 3306;
constexpr const char* kConnectFailed =
    "Setup cannot communicate with MySQL server with the given login and password!";

// An empty text leaves the library's own default in force.
const char* OrNull(const std::string& text) {
    return text.empty() ? nullptr : text.c_str();
}

}  // namespace

cMysqlError::cMysqlError(std::int32_t number, std::string source, std::string description)
    : std::runtime_error(source + ": " + description),
      number_(number),
      source_(std::move(source)),
      description_(std::move(description)) {}

std::string CStringToText(const char* string) {
    if (string == nullptr || string[0] == '\0')
        return {};
    std::string_view text(string);
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    // For " ab ", first is 1 and last is 2, so two bytes, "ab", are kept.
    return std::string(text.substr(first, last - first + 1));
}

std::int32_t CountTo32(std::uint64_t count) {
    // Example: 4294967301 (2^32 + 5) keeps its low bits and becomes 5.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(count & 0xFFFFFFFFu));
}

cMysql::cMysql() {
    record_ = mysql_init(nullptr);
    if (record_ == nullptr) {
        throw cMysqlError(512, "cMysql::Initialize", "Cannot Initialize a mysql record::Fatal");
    }
    // Until a connect, recordRef_ holds the same record.
    recordRef_ = record_;
}

cMysql::~cMysql() {
    if (current_ != nullptr)
        mysql_free_result(current_);
    // After a failed connect there is no connection to close, but the client record the library
    // allocated must still be given back; mysql_close does both.
    mysql_close(record_);
}

// An empty argument cannot clear a property; only the set_ members can. So connect("", "", "")
// reconnects with whatever was stored before.
void cMysql::StoreIfGiven(const std::string& host, const std::string& user,
                          const std::string& Passwd) {
    if (!host.empty())
        host_ = host;
    if (!user.empty())
        user_ = user;
    if (!Passwd.empty())
        password_ = Passwd;
}

bool cMysql::real_connect(const std::string& host, const std::string& user,
                          const std::string& Passwd, const std::string& DB, std::int32_t Port,
                          const std::string& Unix_Socket, std::int32_t clientflag) {
    StoreIfGiven(host, user, Passwd);
    if (!DB.empty())
        db_ = DB;
    if (!Unix_Socket.empty())
        unixSocket_ = Unix_Socket;
    // Example: a call with 3307 stores 3307 and connects there; a later call with 3306 keeps port_
    // at 3307 yet connects on 3306.
    if (Port != kDefaultPort)
        port_ = Port;
    if (clientflag != 0)
        clientFlags_ = clientflag;

    // Host, database and socket go as null when empty; user and password always go as C strings,
    // empty ones included.
    recordRef_ = sql::Connect(
        record_,
        {.host = OrNull(host_),
         .user = user_.c_str(),
         .password = password_.c_str(),
         .database = OrNull(db_),
         .port = static_cast<unsigned int>(Port),
         .socket = OrNull(unixSocket_),
         .flags = static_cast<unsigned long>(static_cast<std::uint32_t>(clientFlags_))},
        sql::kProgramWaitSeconds);
    // A connection the guard cannot set up counts as failed, like one the server refused.
    if (recordRef_ != nullptr && Guard())
        return true;
    recordRef_ = nullptr;
    // The server's own text may echo the account; the user sees only this fixed message.
    ShowMessage(kConnectFailed);
    return false;
}

void cMysql::connect(const std::string& host, const std::string& user, const std::string& Passwd) {
    StoreIfGiven(host, user, Passwd);
    // Database, port, socket and flags are left out here, so the stored db_, port_, unixSocket_
    // and clientFlags_ take no part in this connection.
    recordRef_ = sql::Connect(
        record_, {.host = OrNull(host_), .user = user_.c_str(), .password = password_.c_str()},
        sql::kProgramWaitSeconds);
    if (recordRef_ == nullptr || !Guard()) {
        recordRef_ = nullptr;
        // Unlike real_connect, nothing is shown here; the caller gets the library's error number
        // and text.
        Raise("cMysql::connect");
    }
}

bool cMysql::Guard() {
    // The installer's texts go into statements escaped between quotes, like every program's, and
    // an empty one must be stored empty: the session gets the same mode guard as the others.
    return sql::KeepQuotesMeaning(record_);
}

std::unique_ptr<Recordset> cMysql::query(const std::string& SQL) {
    // As mysql_query: the statement ends at its first NUL.
    if (!sql::Query(record_, SQL.c_str()))
        Raise("cMysql::query");
    return TakeResult(mysql_store_result(record_));
}

std::unique_ptr<Recordset> cMysql::real_query(const std::string& query, std::int32_t length) {
    // Example: a length of -5 sends nothing, and 100 on a 40-byte text sends 40; the length never
    // reaches past the string.
    const auto bytes =
        static_cast<unsigned long>(std::clamp<std::int64_t>(length, 0, query.size()));
    if (!sql::Query(record_, std::string_view(query.data(), bytes)))
        Raise("cMysql::real_query");
    return TakeResult(mysql_store_result(record_));
}

std::int32_t cMysql::affected_rows() {
    return CountTo32(mysql_affected_rows(record_));
}

void cMysql::create_db(const std::string& DB) {
    // The name goes through sql::QuoteIdentifier, so it is sent as one quoted identifier rather
    // than as statement text.
    if (!sql::Query(record_, "CREATE DATABASE " + sql::QuoteIdentifier(DB))) {
        Raise("cMysql::create_db");
    }
}

void cMysql::debug_push(const std::string& DBUG_PUSH) {
    mysql_debug(DBUG_PUSH.c_str());
}

void cMysql::drop_db(const std::string& DB) {
    if (!sql::Query(record_, "DROP DATABASE " + sql::QuoteIdentifier(DB))) {
        Raise("cMysql::drop_db");
    }
}

void cMysql::dump_debug_info() {
    if (mysql_dump_debug_info(record_) != 0)
        Raise("cMysql::dump_debug_info");
}

// With no current result this answers true, as if all rows had been read.
bool cMysql::eof() {
    return current_ == nullptr || mysql_eof(current_) != 0;
}

std::int32_t cMysql::err_no() {
    return static_cast<std::int32_t>(mysql_errno(record_));
}

std::string cMysql::err_description() {
    return CStringToText(mysql_error(record_));
}

void cMysql::escape_string(std::string& to_, const std::string& from_, std::int32_t from_length) {
    // This clamps the same way as real_query: a negative length escapes nothing, and one past the
    // end escapes the whole string.
    const auto length =
        static_cast<unsigned long>(std::clamp<std::int64_t>(from_length, 0, from_.size()));
    // The connection's character set and SQL mode decide what must be escaped.
    to_ = sql::Escape(record_, std::string_view(from_.data(), length));
}

void cMysql::free_result() {
    if (current_ != nullptr)
        mysql_free_result(current_);
    // Nulling the pointer keeps the destructor and TakeResult from freeing the result a second
    // time.
    current_ = nullptr;
}

std::string cMysql::get_client_info() {
    const char* text = mysql_get_client_info();
    if (text == nullptr)
        Raise("cMysql::get_client_info");
    return CStringToText(text);
}

std::string cMysql::get_host_info() {
    const char* text = mysql_get_host_info(record_);
    if (text == nullptr)
        Raise("cMysql::get_host_info");
    return CStringToText(text);
}

std::string cMysql::get_proto_info() {
    const unsigned int version = mysql_get_proto_info(record_);
    if (version == 0)
        Raise("cMysql::get_proto_info");
    return std::to_string(version);
}

std::string cMysql::get_server_info() {
    const char* text = mysql_get_server_info(record_);
    if (text == nullptr)
        Raise("cMysql::get_server_info");
    return CStringToText(text);
}

std::string cMysql::info() {
    const char* text = mysql_info(record_);
    // mysql_info answers null after statements that leave no information text, and that too raises
    // here.
    if (text == nullptr)
        Raise("cMysql::info");
    return CStringToText(text);
}

std::int32_t cMysql::Insert_ID() {
    return CountTo32(mysql_insert_id(record_));
}

void cMysql::Kill(std::int32_t PID) {
    // The id is passed on through its unsigned 32-bit bits, so -1 becomes 4294967295.
    if (mysql_kill(record_, static_cast<unsigned long>(static_cast<std::uint32_t>(PID))) != 0) {
        Raise("cMysql::kill");
    }
}

std::unique_ptr<Recordset> cMysql::list_dbs(const std::string& wild) {
    return ListLike("SHOW DATABASES", wild);
}

std::unique_ptr<Recordset> cMysql::list_fields(const std::string& table, const std::string& wild) {
    // An empty pattern goes as null, listing every field; the result becomes the current result
    // like any other.
    return TakeResult(mysql_list_fields(record_, table.c_str(), OrNull(wild)));
}

std::unique_ptr<Recordset> cMysql::list_processes() {
    return TakeResult(mysql_list_processes(record_));
}

std::unique_ptr<Recordset> cMysql::list_tables(const std::string& wild) {
    return ListLike("SHOW TABLES", wild);
}

std::int32_t cMysql::num_fields() {
    // Both counts are 0 with no current result rather than raising.
    return current_ == nullptr ? 0 : static_cast<std::int32_t>(mysql_num_fields(current_));
}

std::int32_t cMysql::num_rows() {
    return current_ == nullptr ? 0 : CountTo32(mysql_num_rows(current_));
}

void cMysql::ping() {
    if (mysql_ping(record_) != 0)
        Raise("cMysql::ping");
}

void cMysql::Refresh(std::int32_t refresh_options) {
    if (mysql_refresh(record_, static_cast<unsigned int>(refresh_options)) != 0) {
        Raise("cMysql::refresh");
    }
}

void cMysql::select_db(const std::string& DB) {
    if (mysql_select_db(record_, DB.c_str()) != 0)
        Raise("cMysql::select_db");
}

void cMysql::shutdown() {
    if (mysql_shutdown(record_, SHUTDOWN_DEFAULT) != 0)
        Raise("cMysql::shutdown");
}

std::string cMysql::stat() {
    const char* text = mysql_stat(record_);
    // A failed status request answers with the error text itself rather than with nothing.
    if (text == nullptr || text == mysql_error(record_))
        Raise("cMysql::stat");
    return CStringToText(text);
}

std::int32_t cMysql::thread_id() {
    const unsigned long id = mysql_thread_id(record_);
    if (id == 0)
        Raise("cMysql::thread_id");
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(id));
}

std::int32_t cMysql::thread_safe() {
    return static_cast<std::int32_t>(mysql_thread_safe());
}

void cMysql::Raise(const char* source) {
    // The number and text are read from the record at raise time, so Raise must follow the failing
    // call before any other library call replaces them.
    throw cMysqlError(static_cast<std::int32_t>(mysql_errno(record_)), source,
                      CStringToText(mysql_error(record_)));
}

std::unique_ptr<Recordset> cMysql::ListLike(const char* show, const std::string& wild) {
    // The library's own list calls put the pattern into their statement as it stands, so a
    // quote in it would end the text early; here it is escaped and keeps its wildcards.
    std::string statement = show;
    if (!wild.empty())
        statement += " LIKE '" + sql::Escape(record_, wild) + "'";
    // A refused SHOW gives nullptr here instead of raising, and leaves the current result as it
    // was.
    if (!sql::Query(record_, statement))
        return nullptr;
    return TakeResult(mysql_store_result(record_));
}

std::unique_ptr<Recordset> cMysql::TakeResult(MYSQL_RES* result) {
    if (result == nullptr)
        return nullptr;
    // A result that a newer one replaces is no longer reachable by any member: release it.
    if (current_ != nullptr)
        mysql_free_result(current_);
    current_ = result;
    return ResultToRecordset(result);
}

std::unique_ptr<Recordset> cMysql::ResultToRecordset(MYSQL_RES* result) {
    auto recordset = std::make_unique<Recordset>();
    // The field and row counts are read before any fetch; each field becomes a text column
    // (adBSTR) with the width the library reports.
    const unsigned int fieldCount = mysql_num_fields(result);
    const std::int32_t rowCount = CountTo32(mysql_num_rows(result));
    for (unsigned int i = 0; i < fieldCount; ++i) {
        const MYSQL_FIELD* field = mysql_fetch_field(result);
        recordset->AppendField(CStringToText(field->name), adBSTR,
                               static_cast<std::int32_t>(field->length), adFldUnspecified);
    }
    // Open comes after all fields are appended and before any row is added.
    recordset->Open();
    for (std::int32_t r = 0; r < rowCount; ++r) {
        MYSQL_ROW row = mysql_fetch_row(result);
        // A row the library cannot give is skipped, so the recordset may hold fewer rows than
        // rowCount.
        if (row == nullptr)
            continue;
        // CStringToText turns a SQL NULL and an empty text alike into an empty value and drops
        // leading and trailing blanks, so "  x " is stored as "x".
        recordset->AddNew();
        // Values are read up to their first NUL: their lengths are not consulted.
        for (unsigned int j = 0; j < fieldCount; ++j)
            recordset->SetValue(j, CStringToText(row[j]));
    }
    recordset->UpdateBatch(adAffectAllChapters);
    return recordset;
}
