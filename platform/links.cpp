#include "platform/links.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The real location of `path`, or an empty path when it does not exist.
fs::path RealLocation(const fs::path& path) {
    std::error_code ec;
    fs::path real = fs::canonical(path, ec);
    return ec ? fs::path() : real;
}

// Both real locations (empty for one that does not exist): true when `path` is `folder` or below
// it.
bool Holds(const fs::path& folder, const fs::path& path) {
    return !folder.empty() && !path.empty() && IsAtOrBelow(folder, path);
}

}  // namespace

bool IsAtOrBelow(const fs::path& folder, const fs::path& path) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty())
            continue;  // the empty last part of a folder that ends in "/"
        if (p == path.end() || *f != *p)
            return false;
    }
    return true;
}

bool LiesWithin(const fs::path& folder, const fs::path& path) {
    return Holds(RealLocation(folder), RealLocation(path));
}

WalkPath::WalkPath(const fs::path& root) {
    steps_.push_back({root, RealLocation(root)});
}

bool WalkPath::Reaches(const fs::directory_entry& entry) const {
    std::error_code ec;
    if (!entry.is_symlink(ec))
        return !ec && !steps_.front().real.empty();
    return Holds(steps_.front().real, RealLocation(entry.path()));
}

bool WalkPath::Enter(const fs::directory_entry& entry) {
    std::error_code ec;
    if (!entry.is_directory(ec) || steps_.front().real.empty())
        return false;
    if (!entry.is_symlink(ec)) {
        // A folder that is no link lies below the real location of the one that holds it.
        steps_.push_back({entry.path(), steps_.back().real / entry.path().filename()});
        return true;
    }
    fs::path real = RealLocation(entry.path());
    if (!Holds(steps_.front().real, real))
        return false;
    for (const Step& step : steps_) {
        if (step.real == real)
            return false;
    }
    steps_.push_back({entry.path(), std::move(real)});
    return true;
}

}  // namespace platform
