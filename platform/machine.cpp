/*
 * Makes and reads the machine prefix's machine.ini. CreateMachine builds the drive_c folder tree
 * and links net.exe, while holding a LockFile on the ini. It also sets the Programs shell folder
 * value in the current user's registry hive and writes machine.ini last. CurrentMachine parses the
 * [Drives] and [Machine] sections into a Machine and keeps one parse per prefix, reused while the
 * file's text is unchanged. MapDrive and MapService change keys of the current prefix through
 * WriteIni, and ServiceCommand and NetLogPath also work on the current prefix.
 */
#include "platform/machine.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/lock_file.h"
#include "platform/profile_string.h"
#include "platform/registry.h"
#include "platform/whole_file.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSource = "machine";
constexpr const char* kShellFolders =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The host user's name, usable as a folder name.
std::string DefaultUser() {
    // $USER comes first and the password entry of the real user second. Dropping '/', '\\', ':'
    // and '.' keeps the name one plain folder: "a.b/c" becomes "abc", and ".." becomes empty, then
    // "user".
    std::string name;
    if (const char* u = std::getenv("USER"); u != nullptr)
        name = u;
    if (name.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr)
            name = pw->pw_name;
    }
    std::string clean;
    for (char c : name) {
        if (c != '/' && c != '\\' && c != ':' && c != '.')
            clean += c;
    }
    return clean.empty() ? "user" : clean;
}

fs::path IniOf(const fs::path& prefix) {
    return prefix / "machine.ini";
}

// The "key=value" lines of one section of machine.ini.
std::vector<std::pair<std::string, std::string>> ReadSection(const fs::path& ini,
                                                             const std::string& section) {
    // The loop reads `buffer` as lines each ended by a NUL, up to the n characters the call
    // reports.
    std::vector<char> buffer(1 << 16);
    const std::size_t n =
        GetPrivateProfileSection(section, buffer.data(), buffer.size(), ini.string());
    std::vector<std::pair<std::string, std::string>> lines;
    for (std::size_t pos = 0; pos < n;) {
        const std::string line(buffer.data() + pos);
        pos += line.size() + 1;
        // The key is the text before the first '=', so "C=a=b" gives key "C" and value "a=b". A
        // line with no '=' is skipped.
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            lines.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return lines;
}

std::string ReadKey(const fs::path& ini, const std::string& section, const std::string& key,
                    const std::string& def) {
    std::vector<char> buffer(4096);
    GetPrivateProfileString(section, key, def, buffer.data(), buffer.size(), ini.string());
    // The string ends at the first NUL of the buffer.
    return buffer.data();
}

// Changes a key of the current machine's machine.ini; a machine that does not exist is not made.
Error WriteIni(const std::string& section, const std::string& key, const std::string& value) {
    const fs::path prefix = PrefixDir();
    // Checked first so that a prefix with no machine.ini gets a not-found error instead of a stray
    // ini made by the write.
    if (!IsMachine(prefix))
        return MakeError(kPathNotFound, kSource);
    if (!WritePrivateProfileString(section, key, value, IniOf(prefix).string())) {
        return MakeError(kPermissionDenied, kSource);
    }
    return {};
}

}  // namespace

Error CreateMachine(const fs::path& prefixIn) {
    // Absolute and normalized, so every path made below is the same whatever the current folder
    // later becomes.
    const fs::path prefix = fs::absolute(prefixIn).lexically_normal();
    std::error_code ec;
    fs::create_directories(prefix, ec);
    if (ec)
        return MakeError(kPathNotFound, kSource);
    // Locked while it is being made, so that two programs starting at once on a new default
    // prefix do not build it over each other.
    LockFile lock(IniOf(prefix));

    const fs::path ini = IniOf(prefix);
    const bool fresh = !fs::exists(ini);
    // An existing machine keeps its recorded user, so a repair remakes that user's folders, not
    // the host user's.
    const std::string user = fresh ? DefaultUser() : ReadKey(ini, "Machine", "User", DefaultUser());

    const fs::path c = prefix / "drive_c";
    const fs::path programs = c / "Documents and Settings" / user / "Start Menu" / "Programs";
    for (const fs::path& dir :
         {c / "Windows" / "System32", c / "Program Files", programs, prefix / "registry"}) {
        fs::create_directories(dir, ec);
        if (ec)
            return MakeError(kPathNotFound, kSource);
    }

    // Our `net` program, linked so that a rebuilt one is the one that runs.
    const fs::path net = c / "Windows" / "System32" / "net.exe";
    const fs::path netProgram = ORVANE_NET_PROGRAM;
    // A link to another target is removed and made anew. symlink_status makes a dangling link
    // count as present, and a regular file named net.exe is left as it is, since only a missing
    // entry gets the link.
    if (fs::is_symlink(net, ec) && fs::read_symlink(net, ec) != netProgram)
        fs::remove(net, ec);
    if (!fs::exists(fs::symlink_status(net, ec)))
        fs::create_symlink(netProgram, net, ec);

    const std::string programsWin =
        "C:\\Documents and Settings\\" + user + "\\Start Menu\\Programs";
    // Set only on a fresh machine, so a repair does not overwrite a value that was changed later;
    // the REG_SZ data carries its trailing NUL.
    if (fresh && detail::SetValueIn(prefix.string(), detail::Hive::CurrentUser, kShellFolders,
                                    "Programs", REG_SZ, programsWin + '\0') != ERROR_SUCCESS) {
        return MakeError(kPermissionDenied, kSource);
    }

    // Written last: a prefix with a machine.ini is complete.
    if (fresh && WriteWholeFile(ini, "[Drives]\r\nC=drive_c\r\nZ=/\r\n[Machine]\r\nUser=" + user +
                                         "\r\nWindowsDir=C:\\Windows\r\n[Services]\r\n")) {
        return MakeError(kPermissionDenied, kSource);
    }
    return {};
}

bool IsMachine(const fs::path& prefix) {
    std::error_code ec;
    // A folder named machine.ini, or any error, gives false.
    return fs::is_regular_file(IniOf(prefix), ec);
}

namespace {

Machine ParseMachine(const fs::path& prefix) {
    Machine m;
    m.prefix = prefix;
    const fs::path ini = IniOf(prefix);
    for (const auto& [key, folder] : ReadSection(ini, "Drives")) {
        // Only single-letter keys name drives; the letter is stored lower-case. "C=drive_c" gives
        // 'c' -> prefix/drive_c, and "Z=/" gives 'z' -> "/".
        if (key.size() != 1 || !std::isalpha(static_cast<unsigned char>(key[0])))
            continue;
        fs::path root = folder;
        if (root.is_relative())
            root = prefix / root;
        std::error_code ec;
        // weakly_canonical resolves the links of the part that exists, so drive roots compare with
        // real host paths; on error the plain normalized path is kept.
        fs::path canonical = fs::weakly_canonical(root, ec);
        m.drives[static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])))] =
            ec ? root.lexically_normal() : canonical;
    }
    m.user = ReadKey(ini, "Machine", "User", DefaultUser());
    m.windowsDir = ReadKey(ini, "Machine", "WindowsDir", "C:\\Windows");
    return m;
}

}  // namespace

Machine CurrentMachine() {
    // Every path goes through here, so the parsed machine.ini is kept and used again while the
    // file's text is unchanged (also a change by another program is seen at the next call).
    struct Cached {
        std::string content;
        Machine machine;
    };
    static std::mutex mutex;
    static std::map<std::string, Cached> cache;
    const fs::path prefix = PrefixDir();
    // A missing file reads as empty text, which is cached and compared like any other content.
    std::string content = ReadWholeFile(IniOf(prefix)).value_or(std::string());
    {
        // Only the map is guarded. The read and the parse run outside the mutex, so two threads
        // may parse at once, and the later store replaces the earlier one.
        std::lock_guard<std::mutex> lock(mutex);
        const auto it = cache.find(prefix.string());
        if (it != cache.end() && it->second.content == content)
            return it->second.machine;
    }
    Machine m = ParseMachine(prefix);
    std::lock_guard<std::mutex> lock(mutex);
    cache[prefix.string()] = Cached{std::move(content), m};
    return m;
}

Error MapDrive(char letter, const std::string& hostFolder) {
    if (!std::isalpha(static_cast<unsigned char>(letter)) || hostFolder.empty()) {
        return MakeError(kInvalidArgument, kSource);
    }
    // Stored upper-case, while ParseMachine lowers the letter, so "d" and "D" set the same drive.
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    return WriteIni("Drives", std::string(1, upper), hostFolder);
}

Error MapService(const std::string& name, const std::string& hostCommand) {
    // These characters would break the ini line: "a=b" would be read back as key "a".
    if (name.empty() || name.find_first_of("=[]\r\n") != std::string::npos) {
        return MakeError(kInvalidArgument, kSource);
    }
    return WriteIni("Services", name, hostCommand);
}

std::string ServiceCommand(const std::string& name) {
    if (name.empty())
        return {};
    return ReadKey(IniOf(PrefixDir()), "Services", name, "");
}

fs::path NetLogPath() {
    return PrefixDir() / "net.log";
}

}  // namespace platform
