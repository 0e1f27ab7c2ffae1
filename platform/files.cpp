#include "platform/files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "platform/code_page.h"
#include "platform/links.h"
#include "platform/machine.h"
#include "platform/paths.h"
#include "platform/place.h"
#include "platform/whole_file.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Errors of the file-system object carry its name; those of the plain file functions carry the
// running program's, as the platform reports them.
constexpr const char* kFso = "Scripting.FileSystemObject";
std::string ProgramName() {
    return program_invocation_short_name;
}

char Lower(char c) {
    return LowerInCodePage(c);
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool EndsInSeparator(const std::string& path) {
    return !path.empty() && IsSeparator(path.back());
}

// "C:\a\b*.txt" -> {"C:\a\", "b*.txt"}; "x.txt" -> {"", "x.txt"}; "C:x" -> {"C:", "x"}.
std::pair<std::string, std::string> SplitLast(const std::string& path) {
    std::size_t cut = path.find_last_of("\\/");
    if (cut == std::string::npos && path.size() >= 2 && path[1] == ':')
        cut = 1;
    if (cut == std::string::npos)
        return {"", path};
    return {path.substr(0, cut + 1), path.substr(cut + 1)};
}

fs::path FolderHost(const std::string& folder) {
    return HostPath(folder.empty() ? "." : folder);
}

bool HasWildcards(const std::string& s) {
    return s.find_first_of("*?") != std::string::npos;
}

bool Glob(std::string_view name, std::string_view pattern) {
    // Iterative match with one back-track point for the last "*".
    std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

unsigned long AttributesOf(const fs::path& path, const std::string& name) {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (ec || !fs::exists(st))
        return INVALID_FILE_ATTRIBUTES;
    unsigned long attrs = 0;
    if (fs::is_directory(st))
        attrs |= FILE_ATTRIBUTE_DIRECTORY;
    if ((st.permissions() & fs::perms::owner_write) == fs::perms::none) {
        attrs |= FILE_ATTRIBUTE_READONLY;
    }
    if (name.size() > 1 && name.front() == '.' && name != "..")
        attrs |= FILE_ATTRIBUTE_HIDDEN;
    return attrs == 0 ? FILE_ATTRIBUTE_NORMAL : attrs;
}

bool IsReadOnly(const fs::path& path) {
    const unsigned long attrs = AttributesOf(path, path.filename().string());
    return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_READONLY) != 0;
}

bool IsDriveRoot(const fs::path& folder) {
    std::error_code ec;
    for (const auto& [letter, root] : CurrentMachine().drives) {
        if (fs::equivalent(root, folder, ec))
            return true;
    }
    return folder == folder.root_path();
}

long CodeOf(const std::error_code& ec, long fallback) {
    if (ec == std::errc::no_space_on_device || ec == std::errc::file_too_large)
        return kDiskFull;
    // A file that may not be written fails as a read-only one does.
    if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted)
        return kPermissionDenied;
    if (ec == std::errc::no_such_file_or_directory)
        return kPathNotFound;
    return fallback;
}

// Copies one host file (`from`, of the open folder `fromFolder` when it is relative) to the file at
// `place`, keeping the source's permissions. A `fresh` place lies in a folder this copy has made,
// so nothing can be in its way.
Error CopyHostFile(const fs::path& from, const Place& place, bool overwrite, bool fresh = false,
                   int fromFolder = AT_FDCWD) {
    struct stat there {};
    if (!fresh &&
        ::fstatat(place.Folder(), place.Name().c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISLNK(there.st_mode)) {
        struct stat source {};
        if (S_ISDIR(there.st_mode) ||
            (::fstatat(fromFolder, from.c_str(), &source, 0) == 0 &&
             source.st_dev == there.st_dev && source.st_ino == there.st_ino)) {
            return MakeError(kPermissionDenied, kFso);
        }
        if (!overwrite)
            return MakeError(kFileAlreadyExists, kFso);
        if ((there.st_mode & S_IWUSR) == 0)
            return MakeError(kPermissionDenied, kFso);
    }
    // A copy that fails half-way (a full disk) leaves neither a cut-short old file nor a part of
    // a new one.
    if (const std::error_code ec = CopyWholeFile(fromFolder, from, place, fresh))
        return MakeError(CodeOf(ec, kPathFileAccessError), kFso);
    return {};
}

// The names in a host folder, in the order the file system gives them.
std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    return names;
}

// A folder copy: the walk through the source and the walk through the destination beside it. The
// source is only read, so its links are followed wherever they lead (a file link is copied as
// the file it names, a folder link as a folder); the destination is written, so no link in it
// may lead out of it. Each destination folder is opened once and everything in it is made and
// opened relative to it, its last component never through a link, so a link swapped in while the
// copy runs makes it fail instead of leading out. The folders are opened to be read as well, which
// the copy needs anyway to see what is in the way, so their own attributes (a default ACL) are
// read by descriptor.
struct CopyWalk {
    WalkPath source;
    WalkPath destination;
    bool overwrite;
    std::vector<int> folders;  // the open destination folders, the one the walk is in last

    ~CopyWalk() {
        for (const int fd : folders)
            ::close(fd);
    }
    int Folder() const { return folders.back(); }
    void Leave() {
        ::close(folders.back());
        folders.pop_back();
        destination.Leave();
    }
};

// The destination entry `target` of the folder the walk is in, which exists and is a link, as a
// place inside the destination; permission denied for a link out of it.
Error PlaceInside(const CopyWalk& walk, const fs::path& target, Place& place) {
    std::error_code ec;
    const fs::directory_entry entry(target, ec);
    if (ec || !walk.destination.Reaches(entry))
        return MakeError(kPermissionDenied, kFso);
    if (FindPlaceWithin({walk.destination.RealRoot()}, target, place))
        return MakeError(kPermissionDenied, kFso);
    return {};
}

// Makes the destination folder `target` (or, when it is `inTheWay`, checks that it is one) and
// goes down into it.
Error EnterDestination(CopyWalk& walk, const fs::path& target, bool inTheWay) {
    const std::string name = target.filename().string();
    struct stat there {};
    const bool link = inTheWay &&
                      ::fstatat(walk.Folder(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
                      S_ISLNK(there.st_mode);
    std::error_code ec;
    if (!inTheWay) {
        if (::mkdirat(walk.Folder(), name.c_str(), 0777) != 0) {
            return MakeError(CodeOf({errno, std::generic_category()}, kPermissionDenied), kFso);
        }
    } else if (!fs::is_directory(target, ec)) {
        return MakeError(kFileAlreadyExists, kFso);
    }
    const fs::directory_entry entry(target, ec);
    if (ec || !walk.destination.Enter(entry))
        return MakeError(kPermissionDenied, kFso);  // a link out of the destination
    int fd = -1;
    if (!link) {
        fd = OpenFolderAt(walk.Folder(), name, true);
    } else {
        Place place;
        if (!PlaceInside(walk, target, place))
            fd = OpenFolderAt(place.Folder(), place.Name(), true);
    }
    if (fd < 0) {
        walk.destination.Leave();
        return MakeError(kPermissionDenied, kFso);  // swapped for a link meanwhile
    }
    walk.folders.push_back(fd);
    return {};
}

// Copies the folder the source walk is in into the one the destination walk is in. A destination
// folder that the copy has just made (`fresh`) holds nothing in the way and needs no look-ups.
Error CopyTree(CopyWalk& walk, bool fresh) {
    const fs::path to = walk.destination.Folder();
    const std::vector<std::string> existing = fresh ? std::vector<std::string>() : NamesIn(to);
    // The source folder is opened once too, and each file looked up in it by its name alone.
    struct Source {
        int fd;
        ~Source() {
            if (fd >= 0)
                ::close(fd);
        }
    } from{::open(walk.source.Folder().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
    std::error_code ec;
    for (fs::directory_iterator it(walk.source.Folder(), ec), end; it != end; it.increment(ec)) {
        if (ec)
            break;
        const fs::directory_entry& entry = *it;
        const std::string name = entry.path().filename().string();
        const fs::path target = fresh ? to / name : HostChildAmong(to, existing, name);
        const bool inTheWay =
            !fresh && (target.filename() != name ||
                       std::find(existing.begin(), existing.end(), name) != existing.end());
        std::error_code typeEc;
        if (entry.is_directory(typeEc)) {
            // A link back into a folder the copy is reading already would copy it forever: such
            // a loop is not copied.
            if (!walk.source.Enter(entry))
                continue;
            // Nor is a folder that the copy writes into, reached through a source link: it would
            // grow while it is being copied.
            Error err;
            if (walk.source.ThroughLink() &&
                IsAtOrBelow(walk.destination.RealRoot(), walk.source.RealFolder())) {
                err = MakeError(kPermissionDenied, kFso);
            }
            if (!err)
                err = EnterDestination(walk, target, inTheWay);
            if (!err) {
                err = CopyTree(walk, !inTheWay);
                walk.Leave();
            }
            walk.source.Leave();
            if (err)
                return err;
        } else if (walk.source.Reaches(entry)) {
            Place place = Place::Borrowed(walk.Folder(), target.filename().string());
            struct stat there {};
            if (inTheWay &&
                ::fstatat(walk.Folder(), place.Name().c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(there.st_mode)) {
                if (Error err = PlaceInside(walk, target, place))
                    return err;
            }
            const fs::path source = from.fd >= 0 ? fs::path(name) : entry.path();
            if (Error err = CopyHostFile(source, place, walk.overwrite, !inTheWay,
                                         from.fd >= 0 ? from.fd : AT_FDCWD)) {
                return err;
            }
        }
    }
    if (ec)
        return MakeError(kPathFileAccessError, kFso);
    return {};
}

// The entries of host folder `host` that match `namePattern`, with "." and ".." first when
// `withDots`. Without `readOnly` the read-only attribute is left out, which spares a look at
// every entry: the listing's own file types tell folders from files.
std::optional<std::vector<FindData>> ListHost(const fs::path& host, const std::string& namePattern,
                                              bool withDots, bool readOnly) {
    std::error_code ec;
    fs::directory_iterator it(host, ec);
    if (ec)
        return std::nullopt;
    std::vector<FindData> entries;
    if (withDots) {
        for (const char* dots : {".", ".."}) {
            if (MatchesPattern(dots, namePattern))
                entries.push_back({dots, FILE_ATTRIBUTE_DIRECTORY, {}});
        }
    }
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            break;
        std::string hostName = it->path().filename().string();
        std::string name = WindowsName(hostName);
        if (!MatchesPattern(name, namePattern))
            continue;
        unsigned long attrs;
        if (readOnly) {
            attrs = AttributesOf(it->path(), name);
            // A link that leads nowhere is still an entry of the folder.
            if (attrs == INVALID_FILE_ATTRIBUTES)
                attrs = FILE_ATTRIBUTE_NORMAL;
        } else {
            std::error_code typeEc;
            attrs = it->is_directory(typeEc) ? FILE_ATTRIBUTE_DIRECTORY : 0;
            if (name.size() > 1 && name.front() == '.')
                attrs |= FILE_ATTRIBUTE_HIDDEN;
            if (attrs == 0)
                attrs = FILE_ATTRIBUTE_NORMAL;
        }
        entries.push_back({std::move(name), attrs, std::move(hostName)});
    }
    return entries;
}

// Sets the read-only attribute of the file at `place`, found there without following a link: one
// that came after the place was found makes the change fail.
Error ChangeModeAt(const Place& place, unsigned long attributes) {
    struct stat st {};
    if (::fstatat(place.Folder(), place.Name().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return MakeError(kFileNotFound, ProgramName());
    if (S_ISLNK(st.st_mode))
        return MakeError(kPathFileAccessError, ProgramName());
    const mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) != 0
                            ? st.st_mode & 07777 & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)
                            : (st.st_mode & 07777) | S_IWUSR;
    if (mode != (st.st_mode & 07777) &&
        ::fchmodat(place.Folder(), place.Name().c_str(), mode, AT_SYMLINK_NOFOLLOW) != 0) {
        return MakeError(kPathFileAccessError, ProgramName());
    }
    return {};
}

// SetFileAttributes of the host file `host` at its place within `within`.
Error SetAttributesAt(const fs::path& host, unsigned long attributes,
                      const std::vector<std::string>& within) {
    Place place;
    if (Error err = PlaceForWrite(host, within, place, ProgramName()))
        return err;
    return ChangeModeAt(place, attributes);
}

}  // namespace

bool MatchesPattern(const std::string& name, const std::string& pattern) {
    if (Glob(name, pattern))
        return true;
    // "x.*" also names "x", and "*." names without an extension, as in a listing.
    if (pattern.size() >= 2 && pattern.ends_with(".*") &&
        Glob(name, std::string_view(pattern).substr(0, pattern.size() - 2))) {
        return true;
    }
    return pattern.ends_with(".") && name.find('.') == std::string::npos &&
           Glob(name, std::string_view(pattern).substr(0, pattern.size() - 1));
}

std::optional<std::vector<FindData>> FindFiles(const std::string& pattern) {
    const auto [folder, namePattern] = SplitLast(pattern);
    const fs::path host = FolderHost(folder);
    std::error_code ec;
    if (host.empty() || !fs::is_directory(host, ec))
        return std::nullopt;
    return ListHost(host, namePattern, !IsDriveRoot(host), true);
}

FolderWalk::FolderWalk(const std::string& folder, OutwardLinks outward)
    : path_(FolderHost(folder), outward),
      driveRoot_(!path_.Folder().empty() && IsDriveRoot(path_.Folder())) {
    if (outward == OutwardLinks::Refused && !path_.RealRoot().empty()) {
        const int fd = ::open(path_.Folder().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0)
            folders_.push_back(fd);
    }
}

FolderWalk::~FolderWalk() {
    for (const int fd : folders_)
        ::close(fd);
}

std::optional<std::vector<FindData>> FolderWalk::List() const {
    if (path_.Folder().empty())
        return std::nullopt;
    // A sub-folder is never a drive's root.
    return ListHost(path_.Folder(), "*.*", depth_ > 0 || !driveRoot_, false);
}

bool FolderWalk::Enter(const FindData& listed) {
    if (listed.hostName.empty())
        return false;  // "." and ".."
    std::error_code ec;
    const fs::directory_entry entry(path_.Folder() / listed.hostName, ec);
    if (ec || !path_.Enter(entry))
        return false;
    if (!folders_.empty()) {
        int fd = -1;
        if (!entry.is_symlink(ec)) {
            fd = OpenFolderAt(folders_.back(), listed.hostName);
        } else if (Place place; !FindPlaceWithin({path_.RealRoot()}, entry.path(), place)) {
            fd = OpenFolderAt(place.Folder(), place.Name());
        }
        if (fd < 0) {
            path_.Leave();  // swapped for a link meanwhile: not entered
            return false;
        }
        folders_.push_back(fd);
    }
    ++depth_;
    return true;
}

void FolderWalk::Leave() {
    path_.Leave();
    if (folders_.size() > 1) {
        ::close(folders_.back());
        folders_.pop_back();
    }
    --depth_;
}

Error FolderWalk::SetAttributes(const FindData& listed, unsigned long attributes) {
    if (listed.hostName.empty())
        return MakeError(kFileNotFound, ProgramName());
    std::error_code ec;
    const fs::directory_entry entry(path_.Folder() / listed.hostName, ec);
    if (!ec && !path_.Reaches(entry))
        return {};
    if (folders_.empty())
        return SetFileAttributes(entry.path().string(), attributes);
    Place place = Place::Borrowed(folders_.back(), listed.hostName);
    if (!ec && entry.is_symlink(ec)) {
        if (FindPlaceWithin({path_.RealRoot()}, entry.path(), place))
            return MakeError(kPathFileAccessError, ProgramName());
    }
    return ChangeModeAt(place, attributes);
}

unsigned long GetFileAttributes(const std::string& path) {
    const fs::path host = HostPath(path);
    if (host.empty())
        return INVALID_FILE_ATTRIBUTES;
    return AttributesOf(host, host.filename().string());
}

Error SetFileAttributes(const std::string& path, unsigned long attributes,
                        const std::vector<std::string>& within) {
    const fs::path host = HostPath(path);
    std::error_code ec;
    if (host.empty() || !fs::exists(host, ec))
        return MakeError(kFileNotFound, ProgramName());
    if (!within.empty())
        return SetAttributesAt(host, attributes, within);
    constexpr fs::perms kWrite =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        fs::permissions(host, kWrite, fs::perm_options::remove, ec);
    } else {
        fs::permissions(host, fs::perms::owner_write, fs::perm_options::add, ec);
    }
    if (ec)
        return MakeError(kPathFileAccessError, ProgramName());
    return {};
}

bool FileExists(const std::string& path) {
    const fs::path host = HostPath(path);
    std::error_code ec;
    return !host.empty() && fs::exists(host, ec) && !fs::is_directory(host, ec);
}

bool FolderExists(const std::string& path) {
    const fs::path host = HostPath(path);
    std::error_code ec;
    return !host.empty() && fs::is_directory(host, ec);
}

Error CreateFolder(const std::string& path) {
    const fs::path host = HostPath(path);
    std::error_code ec;
    if (host.empty())
        return MakeError(kPathNotFound, kFso);
    if (fs::exists(fs::symlink_status(host, ec)))
        return MakeError(kFileAlreadyExists, kFso);
    const fs::path above = host.lexically_normal().parent_path();
    if (!fs::is_directory(above, ec))
        return MakeError(kPathNotFound, kFso);
    fs::create_directory(host, ec);
    if (ec)
        return MakeError(CodeOf(ec, kPermissionDenied), kFso);
    return {};
}

Error CopyFile(const std::string& source, const std::string& destination, bool overwrite,
               const std::vector<std::string>& within) {
    const fs::path from = HostPath(source);
    std::error_code ec;
    if (from.empty() || !fs::exists(from, ec) || fs::is_directory(from, ec)) {
        return MakeError(kFileNotFound, kFso);
    }
    fs::path target = HostPath(destination);
    if (target.empty())
        return MakeError(kPathNotFound, kFso);
    if (EndsInSeparator(destination)) {
        if (!fs::is_directory(target, ec))
            return MakeError(kPathNotFound, kFso);
        target = HostChild(target, from.filename().string());
    } else if (!fs::is_directory(target.lexically_normal().parent_path(), ec)) {
        return MakeError(kPathNotFound, kFso);
    }
    Place place;
    if (Error err = PlaceForWrite(target, within, place, kFso))
        return err;
    return CopyHostFile(from, place, overwrite);
}

Error CopyFolder(const std::string& source, const std::string& destination, bool overwrite) {
    const fs::path from = HostPath(source);
    std::error_code ec;
    if (from.empty() || !fs::is_directory(from, ec))
        return MakeError(kPathNotFound, kFso);
    fs::path to = HostPath(destination);
    if (to.empty())
        return MakeError(kPathNotFound, kFso);
    if (EndsInSeparator(destination)) {
        if (!fs::is_directory(to, ec))
            return MakeError(kPathNotFound, kFso);
        to = HostChild(to, fs::weakly_canonical(from, ec).filename().string());
    }
    to = to.lexically_normal();
    if (!to.has_filename())
        to = to.parent_path();

    // A destination inside the source would grow while it is being copied.
    const fs::path realFrom = fs::weakly_canonical(from, ec);
    const fs::path realTo = fs::weakly_canonical(to, ec);
    if (IsAtOrBelow(realFrom, realTo))
        return MakeError(kPermissionDenied, kFso);

    const bool fresh = !fs::exists(to, ec);
    if (fresh) {
        if (!fs::is_directory(to.parent_path(), ec))
            return MakeError(kPathNotFound, kFso);
        fs::create_directory(to, ec);
        if (ec)
            return MakeError(CodeOf(ec, kPermissionDenied), kFso);
    } else if (!fs::is_directory(to, ec)) {
        return MakeError(kFileAlreadyExists, kFso);
    }
    CopyWalk walk{WalkPath(from, OutwardLinks::Followed), WalkPath(to), overwrite, {}};
    const int folder = ::open(to.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return MakeError(kPathNotFound, kFso);
    walk.folders.push_back(folder);
    return CopyTree(walk, fresh);
}

Error DeleteFiles(const std::string& pattern, const std::string& within) {
    const auto [folder, namePattern] = SplitLast(pattern);
    const fs::path host = FolderHost(folder);
    std::error_code ec;
    if (host.empty() || !fs::is_directory(host, ec))
        return MakeError(kPathNotFound, ProgramName());
    if (!within.empty() && !LiesWithin(HostPath(within), host))
        return MakeError(kPermissionDenied, ProgramName());
    if (namePattern.empty())
        return MakeError(kFileNotFound, ProgramName());

    std::vector<fs::path> matches;
    if (HasWildcards(namePattern)) {
        for (fs::directory_iterator it(host, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = WindowsName(it->path().filename().string());
            if (!it->is_directory(ec) && MatchesPattern(name, namePattern)) {
                matches.push_back(it->path());
            }
        }
    } else {
        const fs::path file = HostChild(host, Utf8FromCodePage(namePattern));
        if (fs::exists(fs::symlink_status(file, ec)) && !fs::is_directory(file, ec)) {
            matches.push_back(file);
        }
    }
    if (matches.empty())
        return MakeError(kFileNotFound, ProgramName());
    for (const fs::path& file : matches) {
        // A link is removed as a link: its own attributes count, not its target's.
        if (!fs::is_symlink(fs::symlink_status(file, ec)) && IsReadOnly(file))
            return MakeError(kPathFileAccessError, ProgramName());
        if (!fs::remove(file, ec) || ec)
            return MakeError(kPathFileAccessError, ProgramName());
    }
    return {};
}

Error PlaceForWrite(const fs::path& target, const std::vector<std::string>& within, Place& place,
                    const std::string& source) {
    std::error_code ec;
    if (within.empty()) {
        ec = FindPlace(target, place);
    } else {
        std::vector<fs::path> folders;
        for (const std::string& folder : within)
            folders.push_back(HostPath(folder));
        ec = FindPlaceWithin(folders, target, place);
    }
    if (ec)
        return MakeError(CodeOf(ec, kPathFileAccessError), source);
    return {};
}

Error WriteTextFile(const std::string& path, const std::string& text, bool overwrite,
                    FileAccess access, const std::vector<std::string>& within) {
    const fs::path host = HostPath(path);
    std::error_code ec;
    if (host.empty() || !fs::is_directory(host.lexically_normal().parent_path(), ec)) {
        return MakeError(kPathNotFound, kFso);
    }
    if (fs::exists(host, ec)) {
        if (!overwrite)
            return MakeError(kFileAlreadyExists, kFso);
        if (fs::is_directory(host, ec) || IsReadOnly(host))
            return MakeError(kPermissionDenied, kFso);
    }
    Place place;
    if (Error err = PlaceForWrite(host, within, place, kFso))
        return err;
    if (const std::error_code failed = WriteWholeFile(place, text, access))
        return MakeError(CodeOf(failed, kPathFileAccessError), kFso);
    return {};
}

}  // namespace platform
