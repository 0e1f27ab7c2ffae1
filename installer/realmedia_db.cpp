/*
 * Builds the `realmedia` database and adds its first administrator, talking to the local server
 * through cMysql. Each public function first creates a sql::Deadline that lives until it returns.
 * CreateRealmediaDatabase uses two connections in turn. The first has no default database; it
 * drops and recreates `realmedia`. The second is opened on `realmedia` and sends the CREATE TABLE
 * statements that Join built from fragments. InsertAdministrator connects once and sends a single
 * INSERT, with the typed texts escaped by Quoted on that same connection.
 */
#include "installer/realmedia_db.h"

#include <chrono>
#include <memory>

#include "common/sql_connection.h"
#include "installer/mysql/cMysql.h"

namespace {

// Each function here is the database work of one press of a button: all of it, every connection
// and statement together, has the program's wait.
constexpr const char* kHost = "localhost";
constexpr std::int32_t kPort = 3306;

// Pieces are joined with no separator, so each fragment supplies its own punctuation. Here each
// ends in a comma or parenthesis, which SQL accepts with no space after it.
std::string Join(std::initializer_list<const char*> pieces) {
    std::string joined;
    for (const char* piece : pieces)
        joined += piece;
    return joined;
}

// A typed text as a single-quoted value of a statement.
std::string Quoted(cMysql& db, const std::string& text) {
    std::string escaped;
    // The length is passed separately, as a 32-bit count.
    db.escape_string(escaped, text, static_cast<std::int32_t>(text.size()));
    // The quotes are added after escaping, so they are not escaped themselves.
    return "'" + escaped + "'";
}

}  // namespace

const std::vector<std::string>& RealmediaTableStatements() {
    // A function-local static is built once on first call and then shared by every caller as the
    // same vector.
    static const std::vector<std::string> statements = {
        Join({"CREATE TABLE realmediadatabase (", "rcode int default NULL auto_increment,",
              "rtitle TEXT default NULL,", "rAuthor TEXT default NULL,",
              "rCopyright TEXT default NULL,", "rDescription TEXT default NULL,",
              "rplayback TEXT default NULL,", "rlocation TEXT default NULL,",
              "rfilename TEXT default NULL,", "rSubject TEXT default NULL,",
              "rExtraField1 TEXT default NULL,", "primary key (rcode))"}),
        Join({"CREATE TABLE user (id int default NULL auto_increment,",
              "login varchar(20) default NULL, password TEXT default NULL,",
              "retype TEXT default NULL, username TEXT default NULL,",
              "company TEXT default NULL, add1 TEXT default NULL,",
              "add2 TEXT default NULL, postcode varchar(10) default NULL,",
              "city varchar(20) default NULL, state varchar(20) default NULL,",
              "useremail varchar(20) default NULL, alledit char(1) default NULL,",
              "alldel char(1) default NULL, allup char(1) default NULL,",
              "allnewf char(1) default NULL, allcopy char(1) default NULL,",
              "allmove      char(1)      default NULL, allrefr      char(1)      default NULL,",
              "allren       char(1)      default NULL, allview      char(1)      default NULL,",
              "alltext      char(1)      default NULL, dbmodify     char(1)      default NULL,",
              "dbdelete     char(1)      default NULL, nirc         varchar(14)  default NULL,",
              "gender       varchar(8)   default NULL, occupation   TEXT         default NULL,",
              "answer       TEXT         default NULL, question     TEXT     default NULL,",
              "contact1     varchar(20)  default NULL, contact2     varchar(20)  default NULL,",
              "newpassword  varchar(20)  default NULL, status       varchar(20)  default NULL,",
              "date         int(2)       default NULL, month        varchar(20)  default NULL,",
              "year         int(4)       default NULL, directory    TEXT     default NULL,",
              "lastlogin     TEXT default NULL,",
              "cookies      TEXT     default NULL, primary key (id), key (login))"}),
        Join({"CREATE TABLE active_connection(", "cid int(11) default NULL auto_increment,",
              "cpath TEXT default NULL,", "ccount int default NULL,", "primary key (cid))"}),
        Join({"CREATE TABLE live_connection (", "cid int(11) default NULL auto_increment,",
              "cpath TEXT default NULL,", "primary key (cid))"}),
    };
    return statements;
}

bool CreateRealmediaDatabase(const std::string& user, const std::string& password) {
    // Created before any connection, so its span covers both connections and every statement of
    // this call.
    const sql::Deadline press{std::chrono::seconds(sql::kProgramWaitSeconds)};
    {
        // No database is named here because `realmedia` may not exist yet. The inner scope closes
        // this connection before the second one opens.
        cMysql db;
        if (!db.real_connect(kHost, user, password, "", kPort, "", 0))
            return false;
        db.query("DROP DATABASE IF EXISTS realmedia");
        db.query("CREATE DATABASE realmedia");
    }
    // Naming `realmedia` as the default database makes the unqualified table names in the
    // statements land in it.
    cMysql db;
    if (!db.real_connect(kHost, user, password, "realmedia", kPort, "", 0))
        return false;
    // Statements go in list order on the one connection.
    for (const std::string& statement : RealmediaTableStatements())
        db.query(statement);
    return true;
}

bool InsertAdministrator(const std::string& dbUser, const std::string& dbPassword,
                         const AdministratorAccount& account) {
    const sql::Deadline press{std::chrono::seconds(sql::kProgramWaitSeconds)};
    // Connecting by name to `realmedia` means this only succeeds after Step 3 has created the
    // database.
    cMysql db;
    if (!db.real_connect(kHost, dbUser, dbPassword, "realmedia", kPort, "", 0))
        return false;
    // There are 17 columns and 17 values: four escaped texts, the status 'Administrator', and
    // twelve 1s for the permission flags. Every other column keeps its default, and `id` takes its
    // next auto_increment value.
    db.query(
        "INSERT INTO user (login, password, username, useremail, status, allren, alledit, "
        "alldel, allup, allnewf, allcopy, allmove, allrefr, allview, alltext, dbmodify, "
        "dbdelete) VALUES (" +
        Quoted(db, account.login) + ", " + Quoted(db, account.password) + ", " +
        Quoted(db, account.username) + ", " + Quoted(db, account.email) +
        ", 'Administrator', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1)");
    return true;
}
