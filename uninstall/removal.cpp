#include "uninstall/removal.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/open_for_reading.h"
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

std::string RemovalFolder(const std::string& base) {
    if (base.size() == 2 && std::isalpha(static_cast<unsigned char>(base[0])) && base[1] == ':')
        return base + "\\";
    return base;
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
    : buffer_(64 * 1024), unread_(static_cast<std::size_t>(kRemovalPasses) * (kLongestPath + 2)) {
    std::error_code error;
    fd_ = platform::OpenForReading(platform::HostPath(windowsPath), error);
}

RemovalList::~RemovalList() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool RemovalList::Fill() {
    if (start_ < end_)
        return true;
    if (unread_ == 0 || fd_ < 0 || ended_)
        return false;
    ssize_t got = 0;
    do {
        got = ::read(fd_, buffer_.data(), std::min(buffer_.size(), unread_));
    } while (got < 0 && errno == EINTR);
    start_ = 0;
    end_ = got > 0 ? static_cast<std::size_t>(got) : 0;
    unread_ -= end_;
    ended_ = got <= 0;
    failed_ = got < 0;
    return end_ > 0;
}

std::optional<std::string> RemovalList::Next() {
    std::string line;
    bool read = false;
    bool ended = false;
    bool overlong = false;
    while (!ended && Fill()) {
        read = true;
        const char* from = buffer_.data() + start_;
        const auto* lineEnd = static_cast<const char*>(std::memchr(from, '\n', end_ - start_));
        const std::size_t length =
            lineEnd ? static_cast<std::size_t>(lineEnd - from) : end_ - start_;
        // Kept up to one more than the longest path, for a carriage return that may end it.
        const std::size_t kept = std::min(length, kLongestPath + 1 - line.size());
        line.append(from, kept);
        overlong = overlong || kept < length;
        start_ += length;
        if (lineEnd) {
            ++start_;
            ended = true;
        }
    }
    // Nothing left, or a line that the bound (or a failed read) cut short, which might name some
    // other file.
    if (!read || (!ended && (!ended_ || failed_)))
        return std::nullopt;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (overlong || line.size() > kLongestPath)
        return std::string();
    // The list is in the 8-bit code page, as Windows paths are: the platform layer maps its
    // names to the host's.
    return line;
}
