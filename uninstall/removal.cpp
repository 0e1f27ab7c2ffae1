#include "uninstall/removal.h"

#include <cctype>

#include "platform/paths.h"

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool EndsWithCgiFolder(const std::string& webcgi) {
    static const std::string kCgi = "cgi-bin";
    if (webcgi.size() < kCgi.size() + 1 || !IsSeparator(webcgi[webcgi.size() - kCgi.size() - 1]))
        return false;
    for (std::size_t i = 0; i < kCgi.size(); ++i) {
        const char c = webcgi[webcgi.size() - kCgi.size() + i];
        if (std::tolower(static_cast<unsigned char>(c)) != kCgi[i])
            return false;
    }
    return true;
}

// "C:..." on a drive, or "\\server\share..." on the network.
bool IsFullPath(const std::string& path) {
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
        return path.size() == 2 || IsSeparator(path[2]);
    return path.size() > 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
}

// A component of dots alone (and blanks, which Windows drops at a name's end) other than "."
// names a folder above: "..", and "..." and ". ." as Windows reads them.
bool ClimbsUp(const std::string& component) {
    std::size_t dots = 0;
    for (char c : component) {
        if (c == '.') {
            ++dots;
        } else if (c != ' ') {
            return false;
        }
    }
    return dots >= 2;
}

// Step 2 takes the cgi folder with a final "\" too, and the installation works with it.
std::string WithoutFinalBackslashes(std::string folder) {
    while (!folder.empty() && folder.back() == '\\')
        folder.pop_back();
    return folder;
}

}  // namespace

std::string RemovalBase(const std::string& webcgi) {
    const std::string cgi = WithoutFinalBackslashes(webcgi);
    return cgi.size() <= 8 ? std::string() : cgi.substr(0, cgi.size() - 8);
}

bool MayDelete(const std::string& webcgi, const std::string& line) {
    if (!EndsWithCgiFolder(WithoutFinalBackslashes(webcgi)) || !IsFullPath(RemovalBase(webcgi)))
        return false;
    if (line.empty() || !IsSeparator(line[0]))
        return false;
    std::size_t start = 0;
    while (start <= line.size()) {
        std::size_t end = start;
        while (end < line.size() && !IsSeparator(line[end]))
            ++end;
        if (ClimbsUp(line.substr(start, end - start)))
            return false;
        start = end + 1;
    }
    return true;
}

RemovalList::RemovalList(const std::string& windowsPath)
    : in_(platform::HostPath(windowsPath), std::ios::binary) {}

std::optional<std::string> RemovalList::Next() {
    std::string line;
    if (!in_.is_open() || !std::getline(in_, line))
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // The list is in the 8-bit code page, as Windows paths are: the platform layer maps its
    // names to the host's.
    return line;
}
