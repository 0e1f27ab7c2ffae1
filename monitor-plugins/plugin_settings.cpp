#include "plugin_settings.h"

#include <cstdio>
#include <memory>
#include <string>

#include "common/qmconfig.h"

namespace monitor {

namespace {

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The most of the file that is ever read: four words of the longest length, each with the
// character that ends it, and a little over. A file whose words do not stand within it is no
// settings file, however long it is (a link to an endless device included).
constexpr std::size_t kReadLimit = 4 * (kQmConfigWordMax + 1) + 4;

}  // namespace

std::optional<PluginSettings> ReadPluginSettings(const std::filesystem::path& file) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"),
                                                       &std::fclose);
    if (!in) {
        return std::nullopt;
    }
    std::string text(kReadLimit, '\0');
    std::size_t size = 0;
    while (size < text.size()) {
        const std::size_t got = std::fread(text.data() + size, 1, text.size() - size, in.get());
        if (got == 0) {
            break;
        }
        size += got;
    }
    // A folder of that name opens but cannot be read.
    if (std::ferror(in.get())) {
        return std::nullopt;
    }
    // Whether the file may hold more than was read: then nothing that reaches the end of what was
    // read can be taken as ended.
    const bool more = size == text.size();
    text.resize(size);

    PluginSettings settings;
    std::string* words[] = {&settings.host, &settings.database, &settings.user, &settings.password};
    std::size_t pos = 0;
    for (std::string* word : words) {
        const std::size_t afterWord = pos;
        while (pos < text.size() && IsWhiteSpace(text[pos])) {
            ++pos;
        }
        if (pos == text.size()) {
            // No word is left. Only the password may be missing, and only after white space that
            // ends the file: a file that ends with its third word may be one written with an
            // empty user name, whose third word is the password, which would then be shown as the
            // user.
            if (word != &settings.password || pos == afterWord || more) {
                return std::nullopt;
            }
            break;
        }
        const std::size_t start = pos;
        while (pos < text.size() && !IsWhiteSpace(text[pos])) {
            ++pos;
        }
        if (pos - start > kQmConfigWordMax || (pos == text.size() && more)) {
            return std::nullopt;
        }
        word->assign(text, start, pos - start);
    }
    return settings;
}

}  // namespace monitor
