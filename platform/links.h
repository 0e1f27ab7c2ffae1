#pragma once
// The link rule that every walk, copy and deletion keeps: what changes or deletes reaches nothing
// through a symbolic link outside the folder it was given (what a link points to inside that
// folder is fair, so a link from one place of a web root to another still works); what only
// reads follows links wherever they lead; and no walk goes round a loop of links. Host paths
// here; the Windows side maps its paths first.
#include <filesystem>
#include <vector>

namespace platform {

// True when `path` is `folder` or lies below it, component by component as written: no link is
// resolved, and a final separator of `folder` does not count.
bool IsAtOrBelow(const std::filesystem::path& folder, const std::filesystem::path& path);

// True when `path`, with every link in it resolved (its last component too), lies in `folder`
// (itself with every link resolved) or below it. A path that does not exist lies nowhere.
// A deletion asks this of the folder that holds the names it removes, so a name that is itself
// a link is removed as a link and never followed.
bool LiesWithin(const std::filesystem::path& folder, const std::filesystem::path& path);

// What a walk does with a link that leads out of the folder it was given.
enum class OutwardLinks {
    Refused,   // a walk that changes or deletes never reaches through one
    Followed,  // a walk that only reads follows it wherever it leads
};

// The folders a depth-first walk has gone down through, from the folder it was given to the one
// it is in, each with its real location: what the link rule needs to decide on one entry.
class WalkPath {
public:
    // A walk at `root`; one that does not exist reaches nothing.
    explicit WalkPath(const std::filesystem::path& root,
                      OutwardLinks outward = OutwardLinks::Refused);

    // The folder the walk is in, as the walk reached it (links not resolved).
    const std::filesystem::path& Folder() const { return steps_.back().folder; }

    // The real locations of the folder the walk was given and of the one it is in (empty when the
    // walk's folder does not exist), and whether the walk went through a link (anywhere on its
    // path) to get where it is.
    const std::filesystem::path& RealRoot() const { return steps_.front().real; }
    const std::filesystem::path& RealFolder() const { return steps_.back().real; }
    bool ThroughLink() const { return steps_.back().throughLink; }

    // True when the walk may read or change what `entry` (of the folder it is in) names: an entry
    // that is no link, or a link whose target lies within the root; with outward links followed,
    // any link.
    bool Reaches(const std::filesystem::directory_entry& entry) const;

    // Goes down into the sub-folder `entry`; false, and the walk stays, when it is no folder, a
    // link back into a folder already on the walk's path (a loop), or, with outward links
    // refused, a link out of the root.
    bool Enter(const std::filesystem::directory_entry& entry);

    // Goes back up after Enter.
    void Leave() { steps_.pop_back(); }

private:
    struct Step {
        std::filesystem::path folder;
        std::filesystem::path real;
        bool throughLink = false;
    };
    std::vector<Step> steps_;
    OutwardLinks outward_;
};

}  // namespace platform
