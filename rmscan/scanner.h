#pragma once
// rmscan: reads one RealMedia file's headers and writes what it found into that file's row of a
// media table, the row whose rplayback is the file's playback address.
//
//   rmscan MEDIA USER PASSWORD DATABASE TABLE                  every value
//   rmscan MEDIA USER PASSWORD KEYWORD DATABASE TABLE COLUMN   one value into COLUMN
//
// A PASSWORD of "null" in any case connects without a password. The program prints nothing; its
// exit status is 0 when every step succeeded and -1 on any failure.
#include <functional>
#include <istream>
#include <string>
#include <string_view>

#include "rmscan/rm_reader.h"

namespace rmscan {

// The two keys of system.conf that the address is made from.
struct SiteSettings {
    std::string basedir;
    std::string virtualdir;
};

// Takes the first line of the whole file that begins with exactly "basedir=" and the first that
// begins with exactly "virtualdir=" (sections play no part). False when either is missing.
bool ReadSiteSettings(std::istream& conf, SiteSettings& settings);

// The virtualdir value followed by the media path without as many leading characters as the
// basedir value has, with every backslash of the result turned into a slash.
std::string PlaybackAddress(const SiteSettings& settings, std::string_view media_path);

// Reads the settings from `conf` (system.conf) and builds the address: 0, or -1 when a key is
// missing.
int make_rplayback(std::istream& conf, std::string_view media_path, std::string& address);

// Statements. `escape` is the client library's string escaping on the open connection.
using Escape = std::function<std::string(std::string_view)>;
// The escaped text in double quotes, an empty one included: the playback address, by which a row
// is found.
std::string QuoteText(std::string_view value, const Escape& escape);
// The escaped text in double quotes, or NULL for an empty text.
std::string QuoteValue(std::string_view value, const Escape& escape);
std::string SelectStatement(std::string_view table, std::string_view address, const Escape& escape);
// The nine stream and flag columns, numbers bare and flags "Y" or "N".
std::string StreamUpdateStatement(std::string_view table, const rm_info& info,
                                  std::string_view address, const Escape& escape);
// One column of the media table set to a text (NULL when empty). `column` is one of the fixed
// names the program writes (rTitle, ...), so it goes in as it stands.
std::string TextUpdateStatement(std::string_view table, std::string_view column,
                                std::string_view value, std::string_view address,
                                const Escape& escape);
// The column named on the command line set to the value, quoted whatever its form.
std::string OneFieldUpdateStatement(std::string_view table, std::string_view column,
                                    std::string_view value, std::string_view address,
                                    const Escape& escape);

// A number as the media table stores it: a signed 32-bit decimal.
std::string NumberText(std::uint32_t value);

int update_all_fields(const std::string& media_path, const std::string& user,
                      const std::string& password, const std::string& database,
                      const std::string& table);
int update_one_field(const std::string& media_path, const std::string& user,
                     const std::string& password, const std::string& keyword,
                     const std::string& database, const std::string& table,
                     const std::string& column);

// The program: chooses the mode by the argument count; the result is the exit status.
int Main(int argc, const char* const* argv);

// Overwrites the password argument of either mode with "x"s, in place, so that the process list
// no longer shows it. Other argument counts are left alone.
void HidePassword(int argc, char** argv);

}  // namespace rmscan
