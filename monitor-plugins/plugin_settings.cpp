#include "plugin_settings.h"

#include <array>
#include <cstdio>
#include <memory>

namespace monitor {

namespace {

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::optional<PluginSettings> ReadPluginSettings(const std::filesystem::path& file) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"),
                                                       &std::fclose);
    if (!in) {
        return std::nullopt;
    }
    std::string text;
    std::array<char, 4096> chunk;
    std::size_t got = 0;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), in.get())) > 0) {
        text.append(chunk.data(), got);
    }
    // A folder of that name opens but cannot be read.
    if (std::ferror(in.get())) {
        return std::nullopt;
    }

    PluginSettings settings;
    std::string* words[] = {&settings.host, &settings.database, &settings.user, &settings.password};
    std::size_t pos = 0;
    for (std::string* word : words) {
        while (pos < text.size() && IsWhiteSpace(text[pos])) {
            ++pos;
        }
        const std::size_t start = pos;
        while (pos < text.size() && !IsWhiteSpace(text[pos])) {
            ++pos;
        }
        word->assign(text, start, pos - start);
    }
    return settings;
}

}  // namespace monitor
