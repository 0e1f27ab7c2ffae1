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

WalkPath::WalkPath(const fs::path& root, OutwardLinks outward) : outward_(outward) {
    steps_.push_back({root, RealLocation(root)});
}

bool WalkPath::Reaches(const fs::directory_entry& entry) const {
    std::error_code ec;
    if (!entry.is_symlink(ec))
        return !ec && !steps_.front().real.empty();
    if (outward_ == OutwardLinks::Followed)
        return !steps_.front().real.empty();
    return Holds(steps_.front().real, RealLocation(entry.path()));
}

bool WalkPath::Enter(const fs::directory_entry& entry) {
    std::error_code ec;
    if (!entry.is_directory(ec) || steps_.front().real.empty())
        return false;
    Step step{entry.path(), {}, steps_.back().throughLink};
    if (!entry.is_symlink(ec)) {
        // A folder that is no link lies below the real location of the one that holds it.
        step.real = steps_.back().real / entry.path().filename();
    } else {
        step.real = RealLocation(entry.path());
        step.throughLink = true;
        if (step.real.empty())
            return false;
        if (outward_ == OutwardLinks::Refused && !Holds(steps_.front().real, step.real))
            return false;
    }
    // Back into a folder the walk is in already would take it round a loop. Only a walk that has
    // gone through a link can come back: without one each folder lies below the one before.
    if (step.throughLink) {
        for (const Step& on : steps_) {
            if (on.real == step.real)
                return false;
        }
    }
    steps_.push_back(std::move(step));
    return true;
}

}  // namespace platform
