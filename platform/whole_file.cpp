#include "platform/whole_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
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

// The refusals for which a new file cannot take the old one's place, so that the old file is
// written in place instead: the folder takes no new file (it may not be written, or the name is
// too long for it), an owner, group or attribute that the process may not give, a rename that the
// folder refuses (the sticky bit). Any other failure (no free inode, a quota, too many open files,
// an I/O error) would meet the in-place write as well, and fails the write.
bool Refused(const std::error_code& ec) {
    return ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted ||
           ec == std::errc::filename_too_long;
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

// The mode that the default ACL of the open folder `folder` gives a file made there with
// `requested`, as the kernel gives it: the owner's, the group class's (the mask's, else the owning
// group's) and the other users' bits of the request, each as far as the ACL's entry for them
// allows; nothing when the folder has no default ACL.
std::optional<mode_t> ModeUnderDefaultAcl(int folder, mode_t requested) {
    const char* const name = "system.posix_acl_default";
    const auto read = [folder, name](void* value, std::size_t size) {
        const ssize_t n = ::fgetxattr(folder, name, value, size);
        if (n >= 0 || errno != EBADF)
            return n;
        // A folder open only to be named (O_PATH) has its attributes read through its /proc name.
        const std::string path = "/proc/self/fd/" + std::to_string(folder);
        return ::getxattr(path.c_str(), name, value, size);
    };
    const ssize_t length = read(nullptr, 0);
    if (length < 4)
        return std::nullopt;
    std::string acl(static_cast<std::size_t>(length), '\0');
    const ssize_t size = read(acl.data(), acl.size());
    // A version, then entries of a tag, permissions and an id, little-endian.
    enum Tag : unsigned { kOwner = 0x01, kOwningGroup = 0x04, kMask = 0x10, kOthers = 0x20 };
    const auto field = [&acl](std::size_t at, int bytes) {
        unsigned value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value =
                (value << 8) | static_cast<unsigned char>(acl[at + static_cast<std::size_t>(i)]);
        return value;
    };
    if (size < 4 || field(0, 4) != 2)
        return std::nullopt;
    std::optional<unsigned> owner, group, mask, other;
    for (std::size_t at = 4; at + 8 <= static_cast<std::size_t>(size); at += 8) {
        const unsigned permissions = field(at + 2, 2) & 07;
        switch (field(at, 2)) {
            case kOwner:
                owner = permissions;
                break;
            case kOwningGroup:
                group = permissions;
                break;
            case kMask:
                mask = permissions;
                break;
            case kOthers:
                other = permissions;
                break;
            default:
                break;
        }
    }
    if (!owner || !group || !other)
        return std::nullopt;
    const mode_t allowed = (*owner << 6) | ((mask ? *mask : *group) << 3) | *other;
    return (requested & ~static_cast<mode_t>(0777)) | (requested & allowed);
}

// The mode that `folder` gives a new file: one written there gets 0666 less the umask, a copy of
// `copyOf` that file's mode; where the folder has a default ACL, that ACL masks the mode instead
// and the umask plays no part, as for any file made there.
mode_t NewFileMode(int folder, const struct stat* copyOf) {
    const mode_t requested = copyOf != nullptr ? copyOf->st_mode & 07777 : 0666;
    if (const std::optional<mode_t> mode = ModeUnderDefaultAcl(folder, requested))
        return *mode;
    return copyOf != nullptr ? requested : requested & ~CurrentUmask();
}

// The name of a new file beside `name`: it begins with "." so that one left behind is hidden,
// and it holds the writer's process id and a count so that writers never pick the same name.
std::string NewName(const std::string& name, pid_t pid, unsigned n) {
    return "." + name + "." + std::to_string(pid) + "." + std::to_string(n) + ".new";
}

bool AllDigits(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// The NAME of a new file ".NAME.<pid>.<n>.new" beside a file; nothing for any other name.
std::optional<std::string_view> NewFileBeside(std::string_view entry) {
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
    return rest.substr(0, pidDot);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A writer holds a lock on its new file from before it has a name until it is renamed, so a new
// file that can be locked belongs to no live writer, in this process, another one, another pid
// namespace or on another host of a shared folder alike. It is removed while the lock is held,
// and only if its name still names the file that was locked.
void RemoveIfLeftOver(int dir, const char* entry) {
    const int fd = ::openat(dir, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;  // not ours to look into: another user's stays
    struct stat locked {
    }, named{};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &locked) == 0 &&
        S_ISREG(locked.st_mode) && ::fstatat(dir, entry, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(locked, named)) {
        ::unlinkat(dir, entry, 0);
    }
    ::close(fd);
}

// Removes the new files beside `name` (beside any file, when `name` is empty) in the open folder
// `folder` that a writer which no longer runs left there: it was killed, or the machine stopped,
// while it wrote.
void RemoveLeftovers(int folder, const std::string& name) {
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const auto beside = NewFileBeside(entry->d_name);
        if (beside && (name.empty() || *beside == name))
            RemoveIfLeftOver(::dirfd(dir), entry->d_name);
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

void RemoveLeftovers(int folder, const std::string& name, Sweep sweep) {
    if (sweep == Sweep::ThisFile) {
        RemoveLeftovers(folder, name);
    } else if (sweep == Sweep::FolderOnce) {
        struct stat st {};
        if (::fstat(folder, &st) != 0)
            return;
        static std::mutex mutex;
        static std::set<std::pair<dev_t, ino_t>> swept;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!swept.insert({st.st_dev, st.st_ino}).second)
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

// Every extended attribute of the open file `fd` (its ACL entries among them, as
// system.posix_acl_access), or nothing when one of them cannot be read.
std::optional<Attributes> ReadAttributes(int fd) {
    Attributes attributes;
    ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0)
        return errno == ENOTSUP ? std::optional<Attributes>(attributes) : std::nullopt;
    std::string names(static_cast<std::size_t>(size), '\0');
    size = ::flistxattr(fd, names.data(), names.size());
    if (size < 0)
        return std::nullopt;
    names.resize(static_cast<std::size_t>(size));
    for (std::size_t pos = 0; pos < names.size();) {
        const std::string name(names.c_str() + pos);
        pos += name.size() + 1;
        ssize_t length = ::fgetxattr(fd, name.c_str(), nullptr, 0);
        if (length < 0)
            return std::nullopt;
        std::string value(static_cast<std::size_t>(length), '\0');
        length = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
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
// folder's default ACL gave it goes); the error when that cannot be done. One the new file
// already has with that value (a security label the folder gave it) is left.
std::error_code CarryAttributes(int fd, const Attributes& attributes) {
    const std::optional<std::vector<std::string>> own = AttributeNames(fd);
    if (!own)
        return LastError();
    for (const std::string& name : *own) {
        const bool kept =
            std::any_of(attributes.begin(), attributes.end(),
                        [&name](const auto& attribute) { return attribute.first == name; });
        if (!kept && ::fremovexattr(fd, name.c_str()) != 0)
            return LastError();
    }
    for (const auto& [name, value] : attributes) {
        std::string now(value.size() + 1, '\0');
        const ssize_t length = ::fgetxattr(fd, name.c_str(), now.data(), now.size());
        if (length >= 0 && static_cast<std::size_t>(length) == value.size() &&
            now.compare(0, value.size(), value) == 0) {
            continue;
        }
        if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0)
            return LastError();
    }
    return {};
}

// Gives a new file the owner and group of the old one, each on its own; the error when one of
// them cannot be given (an ordinary user may give away neither).
std::error_code TakeOwnerAndGroup(int fd, const struct stat& old) {
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return LastError();
    if (now.st_uid != old.st_uid && ::fchown(fd, old.st_uid, static_cast<gid_t>(-1)) != 0)
        return LastError();
    if (now.st_gid != old.st_gid && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0)
        return LastError();
    return {};
}

bool FolderMayBeWritten(int folder) {
    return ::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) == 0;
}

// Gives the open file `fd` the mode `mode` where the process may: only the file's owner (or root)
// may change it, and for anyone else it stays as its owner set it.
void ChangeModeWhereAllowed(int fd, mode_t mode) {
    [[maybe_unused]] const int ignored = ::fchmod(fd, mode);
}

// Makes sure that the open file `fd`, now `size` bytes long, can hold `length` bytes before a byte
// of it changes: its blocks are reserved, so that a full disk, a quota or a file-size limit fails
// here. Where the file system reserves nothing, the part beyond the old end is written first, with
// zeros, which meets those limits just as well; the part within it lies on blocks that the file
// already has. A failure leaves the file as it was.
std::error_code Reserve(int fd, off_t size, off_t length) {
    if (length == 0)
        return {};
    int rc = 0;
    do {
        rc = ::fallocate(fd, 0, 0, length);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0)
        return {};
    std::error_code ec = LastError();
    if (ec == std::errc::operation_not_supported || ec == std::errc::function_not_supported) {
        ec.clear();
        const std::vector<char> zeros(static_cast<std::size_t>(std::min<off_t>(length, 1 << 16)));
        for (off_t at = size; at < length && !ec;) {
            const std::size_t part =
                static_cast<std::size_t>(std::min<off_t>(length - at, std::ssize(zeros)));
            const ssize_t n = ::pwrite(fd, zeros.data(), part, at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                ec = n < 0 ? LastError() : std::make_error_code(std::errc::no_space_on_device);
            else
                at += n;
        }
        if (!ec)
            return {};
    }
    // What a reservation that failed part-way added to the end goes again.
    struct stat now {};
    if (::fstat(fd, &now) == 0 && now.st_size != size) [[maybe_unused]]
        const int ignored = ::ftruncate(fd, size);
    return ec;
}

// Writes the old file `fd` over with what `fill` writes, `length` bytes. The room for them is made
// sure of before a byte changes, so that a write that cannot have it fails and leaves the file as
// it was. Bits that `mode` takes away go before the content comes in, bits it adds after.
std::error_code WriteInPlace(int fd, const Fill& fill, off_t length, mode_t mode, bool flush) {
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return LastError();
    if (S_ISREG(now.st_mode)) {
        if (std::error_code ec = Reserve(fd, now.st_size, length))
            return ec;
    }
    const mode_t current = now.st_mode & 07777;
    if ((current & mode) != current)
        ChangeModeWhereAllowed(fd, current & mode);
    // Written over from the start and cut only once the new content is complete.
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

std::atomic<unsigned> newFiles{0};

// A new file named beside `name` in the open folder `folder` (`created` gets its name), its
// owner's alone, and locked before any sweep can take it for a leftover.
int CreateNamed(int folder, const std::string& name, std::string& created) {
    for (int attempt = 0; attempt < 64; ++attempt) {
        created = NewName(name, ::getpid(), newFiles++);
        const int fd = ::openat(folder, created.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return -1;
        // Where the file system has no locks, no sweep can lock it either, and none removes it.
        if (::flock(fd, LOCK_EX) != 0)
            return fd;
        // A sweep that locked it between its making and the lock has removed it: another name.
        struct stat own {
        }, named{};
        if (::fstat(fd, &own) == 0 &&
            ::fstatat(folder, created.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            SameFile(own, named)) {
            return fd;
        }
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

// A new file for `name` in the open folder `folder`, its owner's alone until it is complete:
// unnamed where the file system can make one (`created` is then empty), so that nothing is left
// of it should the writer stop; else named beside it.
int CreateNewFile(int folder, const std::string& name, bool unnamed, std::string& created) {
    created.clear();
    if (unnamed) {
        const int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        // Without unnamed files: EOPNOTSUPP from the file system, EISDIR or EINVAL from the kernel.
        if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
            return fd;
    }
    return CreateNamed(folder, name, created);
}

// Gives the unnamed file `fd` the name `name` in the open folder `folder`; EEXIST when the name
// is taken.
int LinkIn(int fd, int folder, const std::string& name) {
    if (::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0)
        return 0;
    if (errno == EEXIST)
        return -1;
    // Linking an open file by its descriptor alone takes a privilege; its /proc name does not.
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW);
}

// Puts the complete unnamed file `fd` in place as `name`. A file of that name that came
// meanwhile (another writer's) is replaced, as a rename would: the file gets a name of its own
// beside it first, locked as any new file is.
int PutInPlace(int fd, int folder, const std::string& name) {
    if (LinkIn(fd, folder, name) == 0)
        return 0;
    if (errno != EEXIST)
        return -1;
    if (::flock(fd, LOCK_EX) != 0 && errno != ENOLCK && errno != EOPNOTSUPP)
        return -1;
    for (int attempt = 0; attempt < 64; ++attempt) {
        const std::string beside = NewName(name, ::getpid(), newFiles++);
        if (LinkIn(fd, folder, beside) != 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        if (::renameat(folder, beside.c_str(), folder, name.c_str()) == 0)
            return 0;
        const int failed = errno;
        ::unlinkat(folder, beside.c_str(), 0);
        errno = failed;
        return -1;
    }
    errno = EEXIST;
    return -1;
}

// Writes a new file beside the file at `place` and puts it in the file's place. With `old` (the
// file there, open as `oldFd`), NotExactly says that the new file was refused what it needs to
// take the old one's place and that nothing is left; any other failure is Failed, and leaves
// nothing either.
Outcome ReplaceBy(const Place& place, const Fill& fill, int oldFd, const struct stat* old,
                  mode_t mode, bool flush, std::error_code& ec) {
    ec.clear();
    const auto failed = [old, &ec](std::error_code error) {
        ec = error;
        return old != nullptr && Refused(error) ? Outcome::NotExactly : Outcome::Failed;
    };
    const int folder = place.Folder();
    const std::string& name = place.Name();
    // A new destination needs no name of its own until it is complete; an old file is replaced
    // by a rename, which takes a name beside it.
    std::string created;
    const int fd = CreateNewFile(folder, name, old == nullptr, created);
    if (fd < 0)
        return failed(LastError());
    Outcome outcome = Outcome::Done;
    std::optional<Attributes> attributes;
    if (old != nullptr) {
        attributes = ReadAttributes(oldFd);
        if (!attributes)
            outcome = failed(LastError());
        else if (const std::error_code given = TakeOwnerAndGroup(fd, *old))
            outcome = failed(given);
    }
    if (outcome == Outcome::Done) {
        std::error_code filled = fill(fd);
        if (!filled && flush && ::fsync(fd) != 0)
            filled = LastError();
        if (filled)
            outcome = failed(filled);
    }
    // The ACL may let others in, so it comes with the mode, once the content is complete.
    if (outcome == Outcome::Done && attributes) {
        if (const std::error_code carried = CarryAttributes(fd, *attributes))
            outcome = failed(carried);
    }
    if (outcome == Outcome::Done && ::fchmod(fd, mode) != 0)
        outcome = failed(LastError());
    if (created.empty()) {
        if (outcome == Outcome::Done && PutInPlace(fd, folder, name) != 0)
            outcome = failed(LastError());
        if (::close(fd) != 0 && outcome == Outcome::Done) {
            outcome = failed(LastError());
            ::unlinkat(folder, name.c_str(), 0);  // a new file that may not be complete goes
        }
        return outcome;
    }
    // The lock stays on the file (a second descriptor of it) until it has been renamed: a close
    // that fails must fail the write, and a sweep must not take the file meanwhile.
    const int lock = outcome == Outcome::Done ? ::dup(fd) : -1;
    if (::close(fd) != 0 && outcome == Outcome::Done)
        outcome = failed(LastError());
    // A folder with the sticky bit keeps others from renaming over a file not theirs.
    if (outcome == Outcome::Done &&
        ::renameat(folder, created.c_str(), folder, name.c_str()) != 0) {
        outcome = failed(LastError());
    }
    if (outcome != Outcome::Done)
        ::unlinkat(folder, created.c_str(), 0);
    if (lock >= 0)
        ::close(lock);
    return outcome;
}

// A new file whose name leaves no room for the name of a new file beside it, where the file
// system makes no unnamed file: made where it belongs, its owner's alone until it is complete,
// and removed when it cannot be finished.
std::error_code CreateInPlace(const Place& place, const Fill& fill, mode_t mode, bool flush) {
    const int fd = ::openat(place.Folder(), place.Name().c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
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
        ::unlinkat(place.Folder(), place.Name().c_str(), 0);
    return ec;
}

// Makes what `fill` writes, `length` bytes, the whole of the file at `place`, with the mode of
// `modeFrom` (the old file's when it is null, what the folder gives a new file when there is none)
// less what `access` takes away. The file is opened at its place without following a link: one
// found there now came after the place was found, and is replaced like any file, never written
// through.
std::error_code Write(const Place& place, const Fill& fill, off_t length,
                      const struct stat* modeFrom, FileAccess access, bool flush, Sweep sweep) {
    // The file that a link names is its owner's to share: only other users lose their bits.
    if (place.ThroughLink() && access == FileAccess::OwnerOnly)
        access = FileAccess::OwnerAndGroup;
    const int folder = place.Folder();
    const std::string& name = place.Name();
    struct stat old {};
    bool existed = false;
    // A folder the caller has just made holds nothing yet.
    if (sweep != Sweep::None) {
        existed = ::fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
        if (!existed && errno != ENOENT)
            return LastError();
        if (existed && S_ISDIR(old.st_mode))
            return std::make_error_code(std::errc::is_a_directory);
        if (existed && S_ISLNK(old.st_mode))
            existed = false;
    }
    const auto modeOf = [modeFrom, access, folder](const struct stat* before) {
        return Restricted(modeFrom != nullptr && before != nullptr ? modeFrom->st_mode & 07777
                          : before != nullptr                      ? before->st_mode & 07777
                                                                   : NewFileMode(folder, modeFrom),
                          access);
    };
    RemoveLeftovers(folder, name, sweep);

    std::error_code ec;
    if (!existed) {
        ReplaceBy(place, fill, -1, nullptr, modeOf(nullptr), flush, ec);
        if (ec == std::errc::filename_too_long)
            return CreateInPlace(place, fill, modeOf(nullptr), flush);
        return ec;
    }

    // A file the process may not write is not changed, whatever its folder allows.
    const int fd =
        ::openat(folder, name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0)
        return LastError();
    // The file that was opened is the one that is judged, should another have taken its name.
    if (::fstat(fd, &old) != 0) {
        ec = LastError();
        ::close(fd);
        return ec;
    }
    const mode_t mode = modeOf(&old);
    const bool nameFits = NewName(name, ::getpid(), ~0u).size() <= NAME_MAX;
    Outcome outcome = Outcome::NotExactly;
    if (S_ISREG(old.st_mode) && old.st_nlink == 1 && nameFits && FolderMayBeWritten(folder))
        outcome = ReplaceBy(place, fill, fd, &old, mode, flush, ec);
    if (outcome == Outcome::NotExactly) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        ec = WriteInPlace(fd, fill, length, mode, flush);
    }
    if (::close(fd) != 0 && !ec)
        ec = LastError();
    return ec;
}

// Writes what is read from `in` (`size` bytes, as its fstat said), by the kernel's own copy where
// it can, else read and written.
std::error_code CopyFrom(int in, off_t size, int out) {
    off_t at = 0;
    while (at < size) {
        const ssize_t n =
            ::copy_file_range(in, &at, out, nullptr, static_cast<std::size_t>(size - at), 0);
        if (n > 0)
            continue;
        if (n == 0)
            break;  // shorter than it was
        if (errno == EINTR)
            continue;
        // Another file system on an older kernel, or one the kernel cannot copy from.
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return LastError();
        break;
    }
    if (at == size && size > 0)
        return {};
    // The rest, to its end (a file that says it is empty may not be).
    const auto buffer = std::make_unique_for_overwrite<char[]>(1 << 16);
    for (;;) {
        const ssize_t n = ::pread(in, buffer.get(), 1 << 16, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return LastError();
        if (n == 0)
            return {};
        if (std::error_code failed =
                WriteAll(out, std::string_view(buffer.get(), static_cast<std::size_t>(n))))
            return failed;
        at += n;
    }
}

}  // namespace

std::error_code WriteWholeFile(const fs::path& file, std::string_view content, FileAccess access) {
    Place place;
    if (std::error_code ec = FindPlace(file, place))
        return ec;
    return WriteWholeFile(place, content, access);
}

std::error_code WriteWholeFile(const Place& place, std::string_view content, FileAccess access) {
    return Write(
        place, [content](int fd) { return WriteAll(fd, content); },
        static_cast<off_t>(content.size()), nullptr, access, true, Sweep::ThisFile);
}

std::error_code CopyWholeFile(const fs::path& source, const fs::path& file, bool inNewFolder) {
    Place place;
    if (std::error_code ec = FindPlace(file, place))
        return ec;
    return CopyWholeFile(source, place, inNewFolder);
}

std::error_code CopyWholeFile(const fs::path& source, const Place& place, bool inNewFolder) {
    return CopyWholeFile(AT_FDCWD, source, place, inNewFolder);
}

std::error_code CopyWholeFile(int sourceFolder, const fs::path& source, const Place& place,
                              bool inNewFolder) {
    // A pipe or a device in the media's place is no file to copy, and must not hold the copy.
    std::error_code ec;
    struct stat from {};
    const int in = OpenForReading(sourceFolder, source, ec, from);
    if (in < 0)
        return ec;
    // Not flushed: the source is still there to copy again should the machine stop.
    ec = Write(
        place, [in, &from](int out) { return CopyFrom(in, from.st_size, out); }, from.st_size,
        &from, FileAccess::AsBefore, false, inNewFolder ? Sweep::None : Sweep::FolderOnce);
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
