/*
 * Reads header values from one RealMedia file and writes them into the row of a MySQL table whose
 * rplayback equals the file's playback address, which is built from the media path and
 * system.conf. Both modes keep one order: open the file and derive the address, read every needed
 * value from the file, then connect, confirm with a select that the row exists, and only then run
 * the updates. Any failure returns -1 at once. Every text value in a statement goes through an
 * Escape function bound to the open connection, and every table name goes through QuoteIdentifier.
 */
#include "rmscan/scanner.h"

#include <mysql.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <system_error>

#include "common/sql_connection.h"
#include "common/sql_session.h"
#include "platform/open_for_reading.h"
#include "platform/paths.h"
#include "platform/whole_file.h"

namespace rmscan {

using sql::QuoteIdentifier;

namespace {

// Deleter for MediaFile: the FILE is closed with fclose when the pointer is reset or destroyed,
// and unique_ptr never calls it for a null pointer.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using MediaFile = std::unique_ptr<std::FILE, FileCloser>;

// Folds only ASCII A to Z and leaves every other byte as it is, so "NuLL" becomes "null" and
// "Title" becomes "title". The password test and the keyword lookup both compare against lowercase
// text through it.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// The value of the first line that begins with exactly `key` ("basedir=", ...).
std::optional<std::string> FirstValue(std::istream& conf, std::string_view key) {
    // Each call rewinds because ReadSiteSettings searches the same stream twice. After the first
    // search has read to the end, the eof and fail bits would otherwise make the second search see
    // no lines at all.
    conf.clear();
    conf.seekg(0);
    for (std::string line; std::getline(conf, line);) {
        // The match is case-sensitive and anchored at the start of the line, so "BaseDir=" or "
        // basedir=" are passed over.
        if (!line.starts_with(key))
            continue;
        // Only one trailing CR is dropped, and only from the matched line; spaces after "=" stay
        // in the value, so "basedir=C:\media\r" gives "C:\media".
        if (!line.empty() && line.back() == '\r')
            line.pop_back();  // CR LF line end
        return line.substr(key.size());
    }
    return std::nullopt;
}

const char* Flag(bool set) {
    return set ? "Y" : "N";
}

// A connection to the MySQL server on "localhost", closed when it goes out of scope.
class Connection {
public:
    Connection() : db_(mysql_init(nullptr)) {}
    ~Connection() {
        if (db_ != nullptr)
            mysql_close(db_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Open(const std::string& user, const std::string& password, const std::string& database) {
        if (db_ == nullptr)
            return false;
        // "null" in any case stands for no password.
        const char* pass = Lower(password) == "null" ? nullptr : password.c_str();
        if (sql::Connect(db_,
                         {.host = "localhost",
                          .user = user.c_str(),
                          .password = pass,
                          .database = database.c_str()},
                         sql::kProgramWaitSeconds) == nullptr) {
            return false;
        }
        // The statements put texts in double quotes after escaping.
        return sql::KeepQuotesMeaning(db_);
    }

    // The server gives the statement up before the run's time ends, so one that fails for want
    // of time has changed nothing.
    bool Run(const std::string& statement) { return sql::Query(db_, statement); }

    // The select of the media row: it must succeed and find at least one row, or nothing the
    // run does afterwards would change anything.
    bool SelectFindsRow(const std::string& statement) {
        if (!Run(statement))
            return false;
        MYSQL_RES* result = mysql_store_result(db_);
        if (result == nullptr)
            return false;
        // A statement with no columns has no rows to test, so both counts must be positive. The
        // row count shows that the address matched something, and the result is freed on either
        // outcome.
        const bool found = mysql_field_count(db_) > 0 && mysql_num_rows(result) > 0;
        mysql_free_result(result);
        return found;
    }

    // The returned function holds the raw handle, not the Connection, so it may only be called
    // while this Connection lives; both update functions use it within that scope.
    Escape Escaper() {
        return [db = db_](std::string_view text) { return sql::Escape(db, text); };
    }

private:
    // Owned handle, null when mysql_init failed; copying is deleted so that only one object ever
    // closes it.
    MYSQL* db_;
};

// Opens the media file (through the platform's path mapping, so a Windows path works) and
// derives its playback address from system.conf in the current folder. Either of them that is
// not a regular file (a pipe that no one writes would hold the run for good) cannot be read.
bool OpenMediaAndAddress(const std::string& media_path, MediaFile& media, std::string& address) {
    std::error_code error;
    const int fd = platform::OpenForReading(platform::HostPath(media_path), error);
    if (fd < 0)
        return false;
    // On success fdopen takes the descriptor over and FileCloser later closes both. On failure the
    // descriptor still belongs to this function and is closed here.
    media.reset(::fdopen(fd, "rb"));
    if (!media) {
        ::close(fd);
        return false;
    }
    // A missing file holds no "basedir=" line either.
    const std::optional<std::string> conf =
        platform::ReadWholeFile(platform::HostPath("system.conf"));
    if (!conf)
        return false;
    std::istringstream lines(*conf);
    return make_rplayback(lines, media_path, address) == 0;
}

// The value of one field keyword, as the text that goes into the statement.
using FieldReader = int (*)(std::FILE*, std::string&);

// These adapters give each kind of getter the one FieldReader signature, so kFields can hold a
// single pointer type; ReadText passes the getter's result through unchanged.
template <int (*Get)(std::FILE*, std::string&)>
int ReadText(std::FILE* f, std::string& text) {
    return Get(f, text);
}

// Any nonzero result from the getter becomes -1. The value is written through NumberText, so
// 4294967295 is stored as "-1".
template <int (*Get)(std::FILE*, std::uint32_t&)>
int ReadNumber(std::FILE* f, std::string& text) {
    std::uint32_t value = 0;
    if (Get(f, value) != 0)
        return -1;
    text = NumberText(value);
    return 0;
}

// A negative result is an error. Only 1 gives "Y", so 0 or any other non-negative value gives "N".
template <int (*Get)(std::FILE*)>
int ReadFlag(std::FILE* f, std::string& text) {
    const int bit = Get(f);
    if (bit < 0)
        return -1;
    text = Flag(bit == 1);
    return 0;
}

struct Field {
    std::string_view keyword;
    FieldReader read;
};

// Keywords are lowercase and unique, since FindField lowers its input and returns the first match;
// "desc" reads the file's comment.
constexpr Field kFields[] = {
    {"title", &ReadText<rm_get_title>},
    {"author", &ReadText<rm_get_author>},
    {"copyright", &ReadText<rm_get_copyright>},
    {"desc", &ReadText<rm_get_comment>},
    {"duration", &ReadNumber<rm_get_duration>},
    {"maxbitrate", &ReadNumber<rm_get_max_bitrate>},
    {"download", &ReadFlag<rm_is_downloadable>},
    {"broadcast", &ReadFlag<rm_is_broadcast>},
    {"perfect", &ReadFlag<rm_is_perfect_play>},
    {"record", &ReadFlag<rm_is_recordable>},
    {"audiomax", &ReadNumber<rm_get_audio_max_bitrate>},
    {"videomax", &ReadNumber<rm_get_video_max_bitrate>},
};

// Case-insensitive linear search: "Duration" finds the duration entry, and an unknown keyword
// gives nullptr, on which the caller reports RM_ERROR_BAD_KEYWORD.
const Field* FindField(std::string_view keyword) {
    const std::string lower = Lower(keyword);
    for (const Field& f : kFields) {
        if (f.keyword == lower)
            return &f;
    }
    return nullptr;
}

}  // namespace

bool ReadSiteSettings(std::istream& conf, SiteSettings& settings) {
    auto basedir = FirstValue(conf, "basedir=");
    auto virtualdir = FirstValue(conf, "virtualdir=");
    if (!basedir || !virtualdir)
        return false;
    settings.basedir = std::move(*basedir);
    settings.virtualdir = std::move(*virtualdir);
    return true;
}

std::string PlaybackAddress(const SiteSettings& settings, std::string_view media_path) {
    // The path is not compared with basedir: its first characters are dropped whatever they are.
    const std::size_t n = std::min(settings.basedir.size(), media_path.size());
    std::string address = settings.virtualdir;
    address += media_path.substr(n);
    std::replace(address.begin(), address.end(), '\\', '/');
    return address;
}

int make_rplayback(std::istream& conf, std::string_view media_path, std::string& address) {
    SiteSettings settings;
    if (!ReadSiteSettings(conf, settings))
        return -1;
    address = PlaybackAddress(settings, media_path);
    return 0;
}

std::string QuoteText(std::string_view value, const Escape& escape) {
    return "\"" + escape(value) + "\"";
}

std::string QuoteValue(std::string_view value, const Escape& escape) {
    if (value.empty())
        return "NULL";
    return QuoteText(value, escape);
}

std::string NumberText(std::uint32_t value) {
    // The cast wraps modulo 2^32, so 3000000000 becomes "-1294967296" and 4294967295 becomes "-1";
    // values up to 2147483647 are unchanged.
    return std::to_string(static_cast<std::int32_t>(value));
}

std::string SelectStatement(std::string_view table, std::string_view address,
                            const Escape& escape) {
    return "SELECT * FROM " + QuoteIdentifier(table) +
           " WHERE rplayback = " + QuoteText(address, escape);
}

std::string StreamUpdateStatement(std::string_view table, const rm_info& info,
                                  std::string_view address, const Escape& escape) {
    // All nine columns are set in this one statement, so they change together. Only the address
    // needs escaping, because the rest are digits or Y and N.
    std::string s = "UPDATE " + QuoteIdentifier(table) + " SET ";
    s += "r_Duration = " + NumberText(info.duration);
    s += std::string(", r_Downloadable = \"") + Flag(info.downloadable) + "\"";
    s += std::string(", r_Broadcast = \"") + Flag(info.broadcast) + "\"";
    s += std::string(", r_PerfectPlay = \"") + Flag(info.perfect_play) + "\"";
    s += std::string(", r_Recordable = \"") + Flag(info.recordable) + "\"";
    s += std::string(", r_SureStream = \"") + Flag(info.sure_stream) + "\"";
    s += ", r_MaxBitRate = " + NumberText(info.max_bitrate);
    s += ", r_AudioMaxBitRate = " + NumberText(info.audio_max_bitrate);
    s += ", r_VideoMaxBitRate = " + NumberText(info.video_max_bitrate);
    s += " WHERE rplayback = " + QuoteText(address, escape);
    return s;
}

std::string TextUpdateStatement(std::string_view table, std::string_view column,
                                std::string_view value, std::string_view address,
                                const Escape& escape) {
    return "UPDATE " + QuoteIdentifier(table) + " SET " + std::string(column) + " = " +
           QuoteValue(value, escape) + " WHERE rplayback = " + QuoteText(address, escape);
}

std::string OneFieldUpdateStatement(std::string_view table, std::string_view column,
                                    std::string_view value, std::string_view address,
                                    const Escape& escape) {
    // Unlike in TextUpdateStatement, the column here comes from the command line, so it goes
    // through QuoteIdentifier just as the table does.
    return "UPDATE " + QuoteIdentifier(table) + " SET " + QuoteIdentifier(column) + " = " +
           QuoteValue(value, escape) + " WHERE rplayback = " + QuoteText(address, escape);
}

int update_all_fields(const std::string& media_path, const std::string& user,
                      const std::string& password, const std::string& database,
                      const std::string& table) {
    MediaFile media;
    std::string address;
    if (!OpenMediaAndAddress(media_path, media, address))
        return -1;

    // Everything is read from the file before the database is touched.
    rm_info info;
    if (rm_read_all(media.get(), info) != 0)
        return -1;

    Connection db;
    if (!db.Open(user, password, database))
        return -1;
    const Escape escape = db.Escaper();
    // The select guards the updates: if no row has this address, no update statement runs.
    if (!db.SelectFindsRow(SelectStatement(table, address, escape)))
        return -1;
    if (!db.Run(StreamUpdateStatement(table, info, address, escape)))
        return -1;
    // These are pointers into info, which outlives the loop. Each column gets its own statement,
    // and the first one that fails ends the run without running the rest.
    const std::pair<const char*, const std::string*> texts[] = {
        {"rTitle", &info.title},
        {"rAuthor", &info.author},
        {"rCopyright", &info.copyright},
        {"rDescription", &info.comment},
    };
    for (const auto& [column, value] : texts) {
        if (!db.Run(TextUpdateStatement(table, column, *value, address, escape)))
            return -1;
    }
    return 0;
}

int update_one_field(const std::string& media_path, const std::string& user,
                     const std::string& password, const std::string& keyword,
                     const std::string& database, const std::string& table,
                     const std::string& column) {
    MediaFile media;
    std::string address;
    if (!OpenMediaAndAddress(media_path, media, address))
        return -1;

    // The address is derived before the keyword is checked, so a missing media file or system.conf
    // returns -1 without report_error even when the keyword is also unknown.
    const Field* field = FindField(keyword);
    if (field == nullptr) {
        report_error(RM_ERROR_BAD_KEYWORD);
        return -1;
    }
    std::string value;
    if (field->read(media.get(), value) != 0)
        return -1;

    Connection db;
    if (!db.Open(user, password, database))
        return -1;
    const Escape escape = db.Escaper();
    if (!db.SelectFindsRow(SelectStatement(table, address, escape)))
        return -1;
    if (!db.Run(OneFieldUpdateStatement(table, column, value, address, escape)))
        return -1;
    return 0;
}

int Main(int argc, const char* const* argv) {
    // The whole run, every connection step and statement together, has this long.
    const sql::Deadline run{std::chrono::seconds(sql::kProgramWaitSeconds)};
    // argc - 1 counts the arguments after the program name: 5 selects every field, 7 selects a
    // single field, and any other count returns -1 without opening anything.
    switch (argc - 1) {
        case 5:
            return update_all_fields(argv[1], argv[2], argv[3], argv[4], argv[5]);
        case 7:
            return update_one_field(argv[1], argv[2], argv[3], argv[4], argv[5], argv[6], argv[7]);
        default:
            return -1;
    }
}

void HidePassword(int argc, char** argv) {
    constexpr int kPassword = 3;  // the same place in both modes
    if (argc - 1 != 5 && argc - 1 != 7)
        return;
    // Each character is overwritten, so the length stays the same: "secret" becomes "xxxxxx". Main
    // reads the password from argv[3], so this must run only after the password has been taken
    // from argv; otherwise the connection would be tried with the x's.
    for (char* c = argv[kPassword]; *c != '\0'; ++c)
        *c = 'x';
}

}  // namespace rmscan
