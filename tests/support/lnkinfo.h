#pragma once
// What lnkinfo, an independent reader of the Shell Link format, reads from a shortcut file: its
// "name : value" lines, both sides without the blanks around them.
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace testing_support {

inline std::map<std::string, std::string> LnkInfo(const std::filesystem::path& file) {
    std::map<std::string, std::string> info;
    const std::string command = "lnkinfo '" + file.string() + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    auto trim = [](const std::string& s) {
        const auto first = s.find_first_not_of(" \t\r\n");
        return first == std::string::npos
                   ? std::string()
                   : s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
    };
    std::array<char, 4096> line{};
    while (pipe && std::fgets(line.data(), line.size(), pipe.get())) {
        const std::string text(line.data());
        const auto colon = text.find(':');
        if (colon != std::string::npos)
            info.emplace(trim(text.substr(0, colon)), trim(text.substr(colon + 1)));
    }
    return info;
}

}  // namespace testing_support
