#include "platform/whole_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/open_for_reading.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

using Fill = std::function<std::error_code(int)>;

std::error_code LastError() {
    return {errno, std::generic_category()};
}

// The process's umask, read without setting it, which other threads would see for a moment.
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

mode_t Restricted(mode_t mode, FileAccess access) {
    switch (access) {
        case FileAccess::AsBefore:
            return mode;
        case FileAccess::OwnerAndGroup:
            return mode & ~static_cast<mode_t>(S_IROTH | S_IWOTH);
        case FileAccess::OwnerOnly:
            return mode & ~static_cast<mode_t>(S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH);
    }
    return mode;
}

// The name of a new file beside `name`: it begins with "." so that one left behind is hidden,
// and it holds the writer's process id so that the next writer can tell a leftover from a file
// that is being written.
std::string NewName(const std::string& name, pid_t pid, unsigned n) {
    return "." + name + "." + std::to_string(pid) + "." + std::to_string(n) + ".new";
}

bool AllDigits(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// The process id in the name of a new file beside a file ".NAME.<pid>.<n>.new", with NAME; or
// nothing for any other name.
std::optional<std::pair<pid_t, std::string_view>> NewFileWriter(std::string_view entry) {
    if (!entry.starts_with(".") || !entry.ends_with(".new"))
        return std::nullopt;
    std::string_view rest = entry.substr(1, entry.size() - 5);  // "NAME.<pid>.<n>"
    const auto lastDot = rest.rfind('.');
    if (lastDot == std::string_view::npos || !AllDigits(rest.substr(lastDot + 1)))
        return std::nullopt;
    rest = rest.substr(0, lastDot);
    const auto pidDot = rest.rfind('.');
    if (pidDot == std::string_view::npos || pidDot == 0 || !AllDigits(rest.substr(pidDot + 1)) ||
        rest.size() - pidDot > 10) {
        return std::nullopt;
    }
    const pid_t pid = static_cast<pid_t>(std::atol(std::string(rest.substr(pidDot + 1)).c_str()));
    return std::make_pair(pid, rest.substr(0, pidDot));
}

// Removes the new files beside `name` (beside any file, when `name` is empty) in `folder` that a
// writer which no longer runs left there: it was killed, or the machine stopped, while it wrote.
void RemoveLeftovers(const fs::path& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const auto writer = NewFileWriter(entry->d_name);
        if (!writer || (!name.empty() && writer->second != name))
            continue;
        const pid_t pid = writer->first;
        if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// How a write looks for what earlier writers left.
enum class Sweep {
    ThisFile,    // the new files beside this file, at every write
    FolderOnce,  // those beside any file of the folder, at the first write there of the process:
                 // a copy of many files into one folder looks at it once, not once per file
    None,        // a folder the caller has just made
};

void RemoveLeftovers(const fs::path& folder, const std::string& name, Sweep sweep) {
    if (sweep == Sweep::ThisFile) {
        RemoveLeftovers(folder, name);
    } else if (sweep == Sweep::FolderOnce) {
        static std::mutex mutex;
        static std::set<std::string> swept;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!swept.insert(folder.string()).second)
                return;
        }
        RemoveLeftovers(folder, std::string());
    }
}

std::error_code WriteAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return LastError();
        }
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

using Attributes = std::vector<std::pair<std::string, std::string>>;

// Every extended attribute of `file` (its ACL entries among them, as system.posix_acl_access),
// or nothing when one of them cannot be read.
std::optional<Attributes> ReadAttributes(const fs::path& file) {
    Attributes attributes;
    ssize_t size = ::listxattr(file.c_str(), nullptr, 0);
    if (size < 0)
        return errno == ENOTSUP ? std::optional<Attributes>(attributes) : std::nullopt;
    std::string names(static_cast<std::size_t>(size), '\0');
    size = ::listxattr(file.c_str(), names.data(), names.size());
    if (size < 0)
        return std::nullopt;  // changed meanwhile: in place is the safe answer
    names.resize(static_cast<std::size_t>(size));
    for (std::size_t pos = 0; pos < names.size();) {
        const std::string name(names.c_str() + pos);
        pos += name.size() + 1;
        ssize_t length = ::getxattr(file.c_str(), name.c_str(), nullptr, 0);
        if (length < 0)
            return std::nullopt;
        std::string value(static_cast<std::size_t>(length), '\0');
        length = ::getxattr(file.c_str(), name.c_str(), value.data(), value.size());
        if (length < 0)
            return std::nullopt;
        value.resize(static_cast<std::size_t>(length));
        attributes.emplace_back(name, std::move(value));
    }
    return attributes;
}

// The names of the extended attributes of the open file `fd`, or nothing when they cannot be read.
std::optional<std::vector<std::string>> AttributeNames(int fd) {
    ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0)
        return errno == ENOTSUP ? std::optional<std::vector<std::string>>(std::in_place)
                                : std::nullopt;
    std::string names(static_cast<std::size_t>(size), '\0');
    size = ::flistxattr(fd, names.data(), names.size());
    if (size < 0)
        return std::nullopt;
    std::vector<std::string> list;
    for (std::size_t pos = 0; pos < static_cast<std::size_t>(size);) {
        list.emplace_back(names.c_str() + pos);
        pos += list.back().size() + 1;
    }
    return list;
}

// Gives the new file `fd` the old file's extended attributes and only those (an ACL that the
// folder's default ACL gave it goes); false when that cannot be done. One the new file already
// has with that value (a security label the folder gave it) is left.
bool CarryAttributes(int fd, const Attributes& attributes) {
    const std::optional<std::vector<std::string>> own = AttributeNames(fd);
    if (!own)
        return false;
    for (const std::string& name : *own) {
        const bool kept =
            std::any_of(attributes.begin(), attributes.end(),
                        [&name](const auto& attribute) { return attribute.first == name; });
        if (!kept && ::fremovexattr(fd, name.c_str()) != 0)
            return false;
    }
    for (const auto& [name, value] : attributes) {
        std::string now(value.size() + 1, '\0');
        const ssize_t length = ::fgetxattr(fd, name.c_str(), now.data(), now.size());
        if (length >= 0 && static_cast<std::size_t>(length) == value.size() &&
            now.compare(0, value.size(), value) == 0) {
            continue;
        }
        if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0)
            return false;
    }
    return true;
}

// Gives a new file the owner and group of the old one, each on its own; false when one of them
// cannot be given (an ordinary user may give away neither).
bool TakeOwnerAndGroup(int fd, const struct stat& old) {
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return false;
    if (now.st_uid != old.st_uid && ::fchown(fd, old.st_uid, static_cast<gid_t>(-1)) != 0)
        return false;
    if (now.st_gid != old.st_gid && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0)
        return false;
    return true;
}

bool FolderMayBeWritten(const fs::path& folder) {
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

// Gives the open file `fd` the mode `mode` where the process may: only the file's owner (or root)
// may change it, and for anyone else it stays as its owner set it.
void ChangeModeWhereAllowed(int fd, mode_t mode) {
    [[maybe_unused]] const int ignored = ::fchmod(fd, mode);
}

// Writes the old file `fd` over with what `fill` writes. Bits that `mode` takes away go before
// the content comes in, bits it adds after.
std::error_code WriteInPlace(int fd, const Fill& fill, mode_t mode, bool flush) {
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return LastError();
    const mode_t current = now.st_mode & 07777;
    if ((current & mode) != current)
        ChangeModeWhereAllowed(fd, current & mode);
    // Written over from the start and cut after, so that a file that does not grow needs no new
    // room on the disk.
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return LastError();
    if (std::error_code ec = fill(fd))
        return ec;
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    if (end < 0 || ::ftruncate(fd, end) != 0)
        return LastError();
    if (flush && ::fsync(fd) != 0)
        return LastError();
    if (mode != (current & mode))
        ChangeModeWhereAllowed(fd, mode);
    return {};
}

enum class Outcome { Done, Failed, NotExactly };

// Writes a new file beside `target` and renames it over `target`. With `old` (the file there),
// NotExactly says that the new file could not take the old one's place and that nothing is left.
Outcome ReplaceBy(const fs::path& target, const Fill& fill, const struct stat* old, mode_t mode,
                  bool flush, std::error_code& ec) {
    static std::atomic<unsigned> counter{0};
    const fs::path folder = target.parent_path();
    const std::string name = target.filename().string();
    fs::path created;
    int fd = -1;
    for (int attempt = 0; attempt < 64 && fd < 0; ++attempt) {
        created = folder / NewName(name, ::getpid(), counter++);
        // No one but the owner may open it while it is written.
        fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        ec = LastError();
        return old != nullptr ? Outcome::NotExactly : Outcome::Failed;
    }
    Outcome outcome = Outcome::Done;
    std::optional<Attributes> attributes;
    if (old != nullptr) {
        attributes = ReadAttributes(target);
        if (!attributes || !TakeOwnerAndGroup(fd, *old))
            outcome = Outcome::NotExactly;
    }
    if (outcome == Outcome::Done) {
        ec = fill(fd);
        if (!ec && flush && ::fsync(fd) != 0)
            ec = LastError();
        if (ec)
            outcome = Outcome::Failed;
    }
    // The ACL may let others in, so it comes with the mode, once the content is complete.
    if (outcome == Outcome::Done && attributes && !CarryAttributes(fd, *attributes))
        outcome = Outcome::NotExactly;
    if (outcome == Outcome::Done && ::fchmod(fd, mode) != 0) {
        ec = LastError();
        outcome = Outcome::Failed;
    }
    if (::close(fd) != 0 && outcome == Outcome::Done) {
        ec = LastError();
        outcome = Outcome::Failed;
    }
    if (outcome == Outcome::Done && ::rename(created.c_str(), target.c_str()) != 0) {
        ec = LastError();
        // A folder with the sticky bit keeps others from renaming over a file not theirs.
        outcome = old != nullptr && (errno == EPERM || errno == EACCES) ? Outcome::NotExactly
                                                                        : Outcome::Failed;
    }
    if (outcome != Outcome::Done)
        ::unlink(created.c_str());
    return outcome;
}

// A new file whose name leaves no room for the name of a new file beside it: made where it
// belongs, its owner's alone until it is complete, and removed when it cannot be finished.
std::error_code CreateInPlace(const fs::path& target, const Fill& fill, mode_t mode, bool flush) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return LastError();
    std::error_code ec = fill(fd);
    if (!ec && flush && ::fsync(fd) != 0)
        ec = LastError();
    if (!ec && ::fchmod(fd, mode) != 0)
        ec = LastError();
    if (::close(fd) != 0 && !ec)
        ec = LastError();
    if (ec)
        ::unlink(target.c_str());
    return ec;
}

// Makes what `fill` writes the whole of `file` (through a link, of the file it names), with the
// mode of `modeFrom` (the old file's when it is null) less what `access` takes away.
std::error_code Write(const fs::path& file, const Fill& fill, const struct stat* modeFrom,
                      FileAccess access, bool flush, Sweep sweep) {
    std::error_code ec;
    fs::path target = file;
    if (fs::is_symlink(fs::symlink_status(file, ec))) {
        const fs::path real = fs::canonical(file, ec);
        if (!ec)
            target = real;
        // The file that a link names is its owner's to share: only other users lose their bits.
        if (access == FileAccess::OwnerOnly)
            access = FileAccess::OwnerAndGroup;
    }
    if (!target.has_parent_path())
        target = fs::path(".") / target;
    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (!existed && errno != ENOENT)
        return LastError();
    if (existed && S_ISDIR(old.st_mode))
        return std::make_error_code(std::errc::is_a_directory);
    const auto modeOf = [modeFrom, access](const struct stat* before) {
        return Restricted(modeFrom != nullptr ? modeFrom->st_mode & 07777
                          : before != nullptr ? before->st_mode & 07777
                                              : 0666 & ~CurrentUmask(),
                          access);
    };
    const fs::path folder = target.parent_path();
    const std::string name = target.filename().string();
    const bool nameFits = NewName(name, ::getpid(), ~0u).size() <= NAME_MAX;
    RemoveLeftovers(folder, name, sweep);

    if (!existed) {
        if (!nameFits)
            return CreateInPlace(target, fill, modeOf(nullptr), flush);
        ReplaceBy(target, fill, nullptr, modeOf(nullptr), flush, ec);
        return ec;
    }

    // A file the process may not write is not changed, whatever its folder allows.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return LastError();
    // The file that was opened is the one that is judged, should another have taken its name.
    if (::fstat(fd, &old) != 0) {
        ec = LastError();
        ::close(fd);
        return ec;
    }
    const mode_t mode = modeOf(&old);
    Outcome outcome = Outcome::NotExactly;
    if (S_ISREG(old.st_mode) && old.st_nlink == 1 && nameFits && FolderMayBeWritten(folder))
        outcome = ReplaceBy(target, fill, &old, mode, flush, ec);
    if (outcome == Outcome::NotExactly) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        ec = WriteInPlace(fd, fill, mode, flush);
    }
    if (::close(fd) != 0 && !ec)
        ec = LastError();
    return ec;
}

}  // namespace

std::error_code WriteWholeFile(const fs::path& file, std::string_view content, FileAccess access) {
    return Write(
        file, [content](int fd) { return WriteAll(fd, content); }, nullptr, access, true,
        Sweep::ThisFile);
}

std::error_code CopyWholeFile(const fs::path& source, const fs::path& file, bool inNewFolder) {
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return LastError();
    struct stat from {};
    std::error_code ec = ::fstat(in, &from) == 0 ? std::error_code() : LastError();
    if (!ec) {
        // Not flushed: the source is still there to copy again should the machine stop.
        ec = Write(
            file,
            [in](int out) {
                if (::lseek(in, 0, SEEK_SET) != 0)
                    return LastError();
                std::vector<char> buffer(1 << 16);
                for (;;) {
                    const ssize_t n = ::read(in, buffer.data(), buffer.size());
                    if (n < 0 && errno == EINTR)
                        continue;
                    if (n < 0)
                        return LastError();
                    if (n == 0)
                        return std::error_code();
                    if (std::error_code failed =
                            WriteAll(out, std::string_view(buffer.data(), static_cast<size_t>(n))))
                        return failed;
                }
            },
            &from, FileAccess::AsBefore, false, inNewFolder ? Sweep::None : Sweep::FolderOnce);
    }
    ::close(in);
    return ec;
}

std::optional<std::string> ReadWholeFile(const fs::path& file) {
    std::error_code error;
    const int fd = OpenForReading(file, error);
    if (fd < 0) {
        if (error == std::errc::no_such_file_or_directory)
            return std::string();
        return std::nullopt;
    }
    std::string content;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            if (n < 0)
                return std::nullopt;
            return content;
        }
        content.append(buffer.data(), static_cast<std::size_t>(n));
    }
}

void IgnoreFileSizeSignal() {
    ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace platform
