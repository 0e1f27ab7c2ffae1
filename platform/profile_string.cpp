#include "platform/profile_string.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/lock_file.h"
#include "platform/paths.h"
#include "platform/whole_file.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// One line of the file as read, with the line end it had ("\r\n", "\n" or none at the end).
struct Line {
    std::string text;
    std::string end;
};

std::vector<Line> SplitLines(const std::string& all) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < all.size()) {
        const std::size_t nl = all.find('\n', pos);
        Line line;
        if (nl == std::string::npos) {
            line.text = all.substr(pos);
            pos = all.size();
        } else {
            line.text = all.substr(pos, nl - pos);
            line.end = "\n";
            pos = nl + 1;
        }
        if (!line.text.empty() && line.text.back() == '\r') {
            line.text.pop_back();
            line.end = "\r" + line.end;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// The file's lines; none when it is missing, and nothing at all when it cannot be read.
std::optional<std::vector<Line>> ReadLines(const fs::path& path) {
    const std::optional<std::string> all = ReadWholeFile(path);
    if (!all)
        return std::nullopt;
    return SplitLines(*all);
}

bool IsComment(std::string_view trimmed) {
    return !trimmed.empty() && trimmed.front() == ';';
}

// The section name of a header line "[name]", or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
    const std::string_view t = Trim(line);
    if (t.empty() || t.front() != '[')
        return std::nullopt;
    const auto close = t.find(']');
    return Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
}

struct KeyLine {
    std::string_view name;
    std::string_view value;
};

std::optional<KeyLine> ParseKeyLine(std::string_view line) {
    const std::string_view t = Trim(line);
    if (t.empty() || IsComment(t) || t.front() == '[')
        return std::nullopt;
    const auto eq = t.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return KeyLine{Trim(t.substr(0, eq)), Trim(t.substr(eq + 1))};
}

// A value in matching quotes is read without them, as the platform does.
std::string_view Unquote(std::string_view v) {
    return ReadsBackUnquoted(v) ? v.substr(1, v.size() - 2) : v;
}

// The lines [begin, end) of the section's body, or nothing when the section is missing.
struct SectionRange {
    std::size_t header;
    std::size_t end;
};

std::optional<SectionRange> FindSection(const std::vector<Line>& lines, std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = SectionName(lines[i].text);
        if (!name || !SameName(*name, section))
            continue;
        std::size_t end = i + 1;
        while (end < lines.size() && !SectionName(lines[end].text))
            ++end;
        return SectionRange{i, end};
    }
    return std::nullopt;
}

std::size_t CopyOut(std::string_view text, char* buffer, std::size_t size) {
    if (buffer == nullptr || size == 0)
        return 0;
    const std::size_t n = std::min(text.size(), size - 1);
    if (n > 0)
        std::memcpy(buffer, text.data(), n);  // an empty view may have no data at all
    buffer[n] = '\0';
    return n;
}

bool IsReadOnly(const fs::path& path) {
    const unsigned long attrs = GetFileAttributes(path.string());
    return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_READONLY) != 0;
}

}  // namespace

std::size_t GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, char* buffer, std::size_t size,
                                    const std::string& file) {
    const std::vector<Line> lines = ReadLines(HostPath(file)).value_or(std::vector<Line>());
    if (const auto range = FindSection(lines, section)) {
        for (std::size_t i = range->header + 1; i < range->end; ++i) {
            const auto kl = ParseKeyLine(lines[i].text);
            if (kl && SameName(kl->name, key))
                return CopyOut(Unquote(kl->value), buffer, size);
        }
    }
    return CopyOut(Trim(defaultValue), buffer, size);
}

bool WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& file,
                               FileAccess access) {
    // A line break would end the key's line early and start a line of the caller's choosing.
    for (const std::string* text : {&section, &key, &value}) {
        if (text->find_first_of("\r\n") != std::string::npos)
            return false;
    }
    const fs::path path = HostPath(file);
    std::error_code ec;
    if (path.has_parent_path() && !fs::is_directory(path.parent_path(), ec))
        return false;
    if (fs::is_directory(path, ec) || IsReadOnly(path))
        return false;

    // Locked from the read to the write, so that two programs writing keys at once keep both.
    const LockFile lock(path);
    if (!lock.ok())
        return false;
    // Only a file that is not there counts as empty: one that cannot be read is left as it is.
    std::optional<std::vector<Line>> read = ReadLines(path);
    if (!read)
        return false;
    std::vector<Line>& lines = *read;
    // New lines take the line end the file already uses; a new file gets the platform's CR LF.
    std::string eol = "\r\n";
    if (!lines.empty() && !lines.front().end.empty())
        eol = lines.front().end;
    const std::string keyLine = key + "=" + value;

    const auto range = FindSection(lines, section);
    if (!range) {
        if (!lines.empty() && lines.back().end.empty())
            lines.back().end = eol;
        lines.push_back({"[" + section + "]", eol});
        lines.push_back({keyLine, eol});
    } else {
        std::optional<std::size_t> existing;
        std::size_t lastContent = range->header;
        for (std::size_t i = range->header + 1; i < range->end; ++i) {
            if (!Trim(lines[i].text).empty())
                lastContent = i;
            const auto kl = ParseKeyLine(lines[i].text);
            if (!existing && kl && SameName(kl->name, key))
                existing = i;
        }
        if (existing) {
            lines[*existing].text = keyLine;
        } else {
            // After the section's last line that holds anything, so a blank line that separates
            // it from the next section stays where it is.
            if (lines[lastContent].end.empty())
                lines[lastContent].end = eol;
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastContent + 1),
                         Line{keyLine, eol});
        }
    }

    std::string content;
    for (const Line& line : lines)
        content += line.text + line.end;
    return !WriteWholeFile(path, content, access);
}

std::size_t GetPrivateProfileSection(const std::string& section, char* buffer, std::size_t size,
                                     const std::string& file) {
    if (buffer == nullptr || size < 2)
        return 0;
    const std::vector<Line> lines = ReadLines(HostPath(file)).value_or(std::vector<Line>());
    std::size_t used = 0;
    if (const auto range = FindSection(lines, section)) {
        for (std::size_t i = range->header + 1; i < range->end; ++i) {
            const std::string_view t = Trim(lines[i].text);
            if (t.empty() || IsComment(t))
                continue;
            std::string text(t);
            if (const auto kl = ParseKeyLine(t)) {
                text = std::string(kl->name) + "=" + std::string(kl->value);
            }
            // Room for this line's NUL and the closing NUL; a line that does not fit whole is cut.
            if (used + 2 >= size)
                break;
            const std::size_t n = std::min(text.size(), size - used - 2);
            std::memcpy(buffer + used, text.data(), n);
            used += n;
            buffer[used++] = '\0';
            if (n < text.size())
                break;
        }
    }
    buffer[used] = '\0';
    if (used == 0 && size > 1)
        buffer[1] = '\0';
    return used;
}

bool ReadsBackUnquoted(std::string_view value) {
    return value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
           value.back() == value.front();
}

}  // namespace platform
