/*
 * Finds where a write to a host file lands, as an open folder descriptor plus a file name, and
 * gives Place its move and close rules. FindPlace opens the file's parent folder and, when the
 * last component is a link that resolves, swaps in the folder of its target. FindPlaceWithin opens
 * each `within` folder once through Bounds. Then, for each link met in the last component, it
 * checks that the parent's real location lies under a bound and reopens that parent from the bound
 * one component at a time, following no link.
 */
#include "platform/place.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "platform/links.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::error_code LastError() {
    return {errno, std::generic_category()};
}

// The real location of the open folder `fd`.
fs::path RealOf(int fd, const fs::path& opened) {
    std::error_code ec;
    // The /proc entry gives where the descriptor points now. When it cannot be read, the opened
    // path made canonical stands in, and an empty result tells Bounds to drop the folder.
    fs::path real = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    if (ec)
        real = fs::canonical(opened, ec);
    return ec ? fs::path() : real;
}

// One of the folders a write may reach into: opened once, with its real location.
struct Bound {
    int fd = -1;
    fs::path real;
};

class Bounds {
public:
    explicit Bounds(const std::vector<fs::path>& within) {
        for (const fs::path& folder : within) {
            const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0)
                continue;  // a folder that is not there holds nothing to reach
            fs::path real = RealOf(fd, folder);
            if (real.empty()) {
                ::close(fd);
                continue;
            }
            bounds_.push_back({fd, std::move(real)});
        }
    }
    ~Bounds() {
        for (const Bound& bound : bounds_)
            ::close(bound.fd);
    }
    Bounds(const Bounds&) = delete;
    Bounds& operator=(const Bounds&) = delete;

    // The first bound, in the order of `within`, that IsAtOrBelow accepts for `real`; null when
    // none does.
    const Bound* Holding(const fs::path& real) const {
        for (const Bound& bound : bounds_) {
            if (IsAtOrBelow(bound.real, real))
                return &bound;
        }
        return nullptr;
    }

private:
    std::vector<Bound> bounds_;
};

// The folder `real` (a real location: no link in it) below the bound's folder, opened one
// component at a time without following a link: a link swapped in fails the open.
int OpenBelow(const Bound& bound, const fs::path& real, std::error_code& ec) {
    // Works on a duplicate so the bound's own descriptor stays open for later rounds.
    int dir = ::fcntl(bound.fd, F_DUPFD_CLOEXEC, 0);
    if (dir < 0) {
        ec = LastError();
        return -1;
    }
    // For bound "/srv/a" and real "/srv/a/b/c" the parts are "b" and "c". When real equals the
    // bound, the only part is ".", so the duplicate itself comes back.
    for (const fs::path& part : real.lexically_relative(bound.real)) {
        if (part == "." || part.empty())
            continue;
        const int next = OpenFolderAt(dir, part.string());
        // errno is saved before close can overwrite it. Any failure other than a missing folder, a
        // link among them, becomes permission_denied.
        const int failed = errno;
        ::close(dir);
        if (next < 0) {
            ec = failed == ENOENT ? std::make_error_code(std::errc::no_such_file_or_directory)
                                  : std::make_error_code(std::errc::permission_denied);
            return -1;
        }
        dir = next;
    }
    return dir;
}

bool IsLinkAt(int dir, const std::string& name) {
    struct stat st {};
    return ::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

bool NamesAFile(const fs::path& name) {
    return !name.empty() && name != "." && name != "..";
}

}  // namespace

// The moved-from place gets folder -1, so its destructor closes nothing.
Place::Place(Place&& other) noexcept
    : folder_(other.folder_),
      name_(std::move(other.name_)),
      throughLink_(other.throughLink_),
      owned_(other.owned_) {
    other.folder_ = -1;
}

Place& Place::operator=(Place&& other) noexcept {
    if (this != &other) {
        if (folder_ >= 0 && owned_)
            ::close(folder_);
        folder_ = other.folder_;
        name_ = std::move(other.name_);
        throughLink_ = other.throughLink_;
        owned_ = other.owned_;
        other.folder_ = -1;
    }
    return *this;
}

Place::~Place() {
    if (folder_ >= 0 && owned_)
        ::close(folder_);
}

int OpenFolderAt(int folder, const std::string& name, bool readable) {
    // O_PATH with O_NOFOLLOW would open a link itself; O_DIRECTORY then refuses it.
    return ::openat(folder, name.c_str(),
                    (readable ? O_RDONLY : O_PATH) | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

std::error_code FindPlace(const fs::path& file, Place& place) {
    std::error_code ec;
    fs::path path = fs::absolute(file, ec);
    if (ec)
        return ec;
    // A path ending in "." or ".." has no file name to write.
    if (!NamesAFile(path.filename()))
        return std::make_error_code(std::errc::is_a_directory);
    int dir = ::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return LastError();
    const bool link = IsLinkAt(dir, path.filename().string());
    // When canonical fails (a link that leads nowhere) or the target's folder cannot be opened,
    // the link's own folder and name stay the place.
    if (link) {
        const fs::path real = fs::canonical(path, ec);
        if (!ec && NamesAFile(real.filename())) {
            const int realDir =
                ::open(real.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (realDir >= 0) {
                ::close(dir);
                dir = realDir;
                path = real;
            }
        }
    }
    place = Place(dir, path.filename().string(), link);
    return {};
}

std::error_code FindPlaceWithin(const std::vector<fs::path>& within, const fs::path& file,
                                Place& place) {
    const Bounds bounds(within);
    std::error_code ec;
    fs::path path = fs::absolute(file, ec);
    if (ec)
        return ec;
    // Each round takes one link in the last component; the kernel's own limit on a chain.
    for (int links = 0; links <= 40; ++links) {
        if (!NamesAFile(path.filename()))
            return std::make_error_code(std::errc::is_a_directory);
        // The bound check is made on the real folder, and OpenBelow then repeats the walk without
        // following links.
        const fs::path folder = fs::canonical(path.parent_path(), ec);
        if (ec)
            return ec;
        const Bound* bound = bounds.Holding(folder);
        if (bound == nullptr)
            return std::make_error_code(std::errc::permission_denied);
        const int dir = OpenBelow(*bound, folder, ec);
        if (dir < 0)
            return ec;
        const std::string name = path.filename().string();
        if (!IsLinkAt(dir, name)) {
            place = Place(dir, name, links > 0);
            return {};
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlinkat(dir, name.c_str(), target.data(), target.size());
        ::close(dir);
        if (length < 0)
            return LastError();
        target.resize(static_cast<std::size_t>(length));
        // A relative target resolves against the real folder of the link: "../b/f" in "/srv/a/x"
        // gives "/srv/a/b/f", which the next round checks against the bounds.
        path = (target.starts_with("/") ? fs::path(target) : folder / target).lexically_normal();
        // A link that leads nowhere would have the write make its target wherever it points.
        if (!fs::exists(path, ec))
            return std::make_error_code(std::errc::permission_denied);
    }
    return std::make_error_code(std::errc::too_many_symbolic_link_levels);
}

}  // namespace platform
