#include "platform/paths.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

#include "platform/code_page.h"
#include "platform/links.h"
#include "platform/machine.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSource = "platform";

char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool IsDrivePrefix(std::string_view p) {
    return p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':';
}

std::vector<std::string> Components(std::string_view path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!part.empty())
                parts.push_back(std::move(part));
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(std::move(part));
    return parts;
}

// The drive whose folder holds `host` most closely, if any.
std::optional<std::pair<char, fs::path>> DriveOf(const Machine& m, const fs::path& host) {
    std::optional<std::pair<char, fs::path>> best;
    for (const auto& [letter, root] : m.drives) {
        if (!IsAtOrBelow(root, host))
            continue;
        if (!best || std::distance(root.begin(), root.end()) >
                         std::distance(best->second.begin(), best->second.end())) {
            best = {letter, root};
        }
    }
    return best;
}

fs::path CurrentHostFolder() {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    return ec ? fs::path("/") : cwd;
}

// The entry of `folder` whose host name matches `name` without regard to case: the exact name
// when it exists, else the first such entry, else nothing. A "?" in `name` is no wildcard: it
// matches only a "?" of a host name, never a character that the code page cannot hold.
std::optional<std::string> FindEntry(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(folder / name, ec)))
        return name;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (SameNameIgnoringCase(entry, name))
            return entry;
    }
    return std::nullopt;
}

bool SameWindowsNameIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return LowerInCodePage(x) == LowerInCodePage(y); });
}

// The one entry of `folder` that a Windows name holding "?" stands for: the entry listed under
// that name (see WindowsName), without regard to case, or the one listed under it exactly when
// several differ only in case. The "?" is no wildcard: it stands only for what a listing shows as
// "?" (a character no Windows name can hold or the code page lacks, or a "?" of the host name).
// Nothing when no entry is listed so, or when several are ("a:b" and "a*b" for "a?b"), so that
// such a name reaches no entry rather than one picked by chance.
std::optional<std::string> EntryListedAs(const fs::path& folder, const std::string& windowsName) {
    std::vector<std::string> alike;
    std::vector<std::string> exact;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        const std::string listed = WindowsName(entry);
        if (listed == windowsName)
            exact.push_back(entry);
        if (SameWindowsNameIgnoringCase(listed, windowsName))
            alike.push_back(std::move(entry));
    }
    if (ec)
        return std::nullopt;
    if (alike.size() == 1)
        return alike.front();
    if (exact.size() == 1)
        return exact.front();
    return std::nullopt;
}

// Walks `parts` (Windows names, in the code page) from `base`, never above `root`. Empty when a
// part holding "?" stands for no single host entry: such a name can be neither found nor made.
fs::path Walk(fs::path base, const fs::path& root, const std::vector<std::string>& parts) {
    fs::path current = std::move(base);
    bool existing = true;
    for (const std::string& part : parts) {
        if (part == ".")
            continue;
        if (part == "..") {
            if (current != root && IsAtOrBelow(root, current.parent_path())) {
                current = current.parent_path();
            } else {
                current = root;
            }
            continue;
        }
        if (part.find('?') != std::string::npos) {
            const std::optional<std::string> entry =
                existing ? EntryListedAs(current, part) : std::nullopt;
            if (!entry)
                return {};
            current /= *entry;
            continue;
        }
        const std::string name = Utf8FromCodePage(part);
        if (existing) {
            if (auto found = FindEntry(current, name)) {
                current /= *found;
                continue;
            }
            existing = false;
        }
        current /= name;
    }
    return current;
}

unsigned long CopyOut(const std::string& text, char* buffer, unsigned long size) {
    if (buffer == nullptr || size <= text.size())
        return static_cast<unsigned long>(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<unsigned long>(text.size());
}

}  // namespace

fs::path HostPath(std::string_view windowsPath) {
    if (!windowsPath.empty() && windowsPath.front() == '/')
        return fs::path(std::string(windowsPath));
    if (windowsPath.size() >= 2 && (windowsPath[0] == '\\' || windowsPath[0] == '/') &&
        (windowsPath[1] == '\\' || windowsPath[1] == '/')) {
        return {};  // a network path: no network drives on this machine
    }
    const Machine m = CurrentMachine();
    const fs::path cwd = CurrentHostFolder();
    const auto cwdDrive = DriveOf(m, cwd);

    if (IsDrivePrefix(windowsPath)) {
        const auto drive = m.drives.find(Lower(windowsPath[0]));
        if (drive == m.drives.end())
            return {};
        std::string_view rest = windowsPath.substr(2);
        // "C:name" is relative to the drive's current folder: ours when we are on that drive.
        const bool onDrive = cwdDrive && cwdDrive->first == drive->first;
        const bool rooted = !rest.empty() && (rest[0] == '\\' || rest[0] == '/');
        const fs::path base = rooted || !onDrive ? drive->second : cwd;
        return Walk(base, drive->second, Components(rest));
    }
    const fs::path root = cwdDrive ? cwdDrive->second : fs::path("/");
    if (!windowsPath.empty() && windowsPath[0] == '\\') {
        return Walk(root, root, Components(windowsPath));
    }
    return Walk(cwd, root, Components(windowsPath));
}

fs::path HostChild(const fs::path& folder, const std::string& name) {
    if (auto found = FindEntry(folder, name))
        return folder / *found;
    return folder / name;
}

fs::path HostChildAmong(const fs::path& folder, const std::vector<std::string>& entries,
                        const std::string& name) {
    if (std::find(entries.begin(), entries.end(), name) != entries.end())
        return folder / name;
    for (const std::string& entry : entries) {
        if (SameNameIgnoringCase(entry, name))
            return folder / entry;
    }
    return folder / name;
}

std::string WindowsName(std::string_view hostName) {
    std::string name = CodePageFromUtf8(hostName);
    for (char& c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || std::strchr("\\/:*?\"<>|", c) != nullptr)
            c = '?';
    }
    return name;
}

std::string WindowsPath(const fs::path& hostPath) {
    std::error_code ec;
    fs::path host = fs::weakly_canonical(fs::absolute(hostPath), ec);
    if (ec)
        host = fs::absolute(hostPath).lexically_normal();
    const Machine m = CurrentMachine();
    const auto drive = DriveOf(m, host);
    if (!drive)
        return host.string();
    std::string out(1, static_cast<char>(std::toupper(static_cast<unsigned char>(drive->first))));
    out += ":\\";
    const fs::path rel = host.lexically_relative(drive->second);
    bool first = true;
    for (const auto& part : rel) {
        const std::string s = part.string();
        if (s.empty() || s == ".")
            continue;
        if (!first)
            out += '\\';
        out += WindowsName(s);
        first = false;
    }
    return out;
}

std::vector<char> Drives() {
    std::vector<char> letters;
    for (const auto& [letter, root] : CurrentMachine().drives)
        letters.push_back(letter);
    return letters;
}

bool DriveReady(char letter) {
    const Machine m = CurrentMachine();
    const auto it = m.drives.find(Lower(letter));
    std::error_code ec;
    return it != m.drives.end() && fs::is_directory(it->second, ec);
}

std::string CurrentDirectory() {
    return WindowsPath(CurrentHostFolder());
}

unsigned long GetCurrentDirectory(unsigned long size, char* buffer) {
    return CopyOut(CurrentDirectory(), buffer, size);
}

std::string WindowsDirectory() {
    std::string dir = CurrentMachine().windowsDir;
    while (dir.size() > 3 && (dir.back() == '\\' || dir.back() == '/'))
        dir.pop_back();
    return dir;
}

std::string SystemDirectory() {
    return WindowsDirectory() + "\\System32";
}

unsigned long GetWindowsDirectory(char* buffer, unsigned long size) {
    return CopyOut(WindowsDirectory(), buffer, size);
}

unsigned long GetSystemDirectory(char* buffer, unsigned long size) {
    return CopyOut(SystemDirectory(), buffer, size);
}

Error SetCurrentDirectory(const std::string& windowsPath) {
    if (IsDrivePrefix(windowsPath) && !DriveReady(windowsPath[0])) {
        return MakeError(kDeviceUnavailable, kSource);
    }
    const fs::path host = HostPath(windowsPath);
    std::error_code ec;
    if (host.empty() || !fs::is_directory(host, ec))
        return MakeError(kPathNotFound, kSource);
    fs::current_path(host, ec);
    if (ec)
        return MakeError(kPathNotFound, kSource);
    return {};
}

}  // namespace platform
