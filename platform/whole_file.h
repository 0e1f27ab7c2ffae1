#pragma once
// Writing a file whole, as careful editors save. The new content goes into a new file beside the
// old one, which replaces it by a rename only once every byte is written, so that a reader sees
// either the old file or the new one, and a write that fails (a full disk, no free inode, a
// file-size limit, an I/O error) leaves the old file byte for byte and nothing beside it. Only
// where the new file is refused what it needs to take the old one's place exactly (the old file
// has another hard link, the folder may not be written, an owner, group or attribute of the old
// file may not be given, the name leaves no room for the new file's, the rename is refused) is the
// old file itself written over, as an editor would rather than lose the edit; that write first
// makes sure that the file can hold its new length, so that it too fails before a byte changes,
// and cuts a longer old file only once the new content is in. The new file is its owner's alone
// until it is complete; a file made anew then gets what its folder gives a new file (its default
// ACL, else the umask). A new destination is made unnamed and linked in once complete where the
// file system allows, so nothing is left of it should the writer stop, and a named new file is
// locked (flock) by its writer from before it has its name until it is renamed, so a sweep for
// leftovers removes only new files that no live writer holds. A file the process may not open for
// writing is not changed. Every write is made at a place (platform/place.h): the file is opened
// there without following a link, and the new file is made and renamed in that folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/place.h"

namespace platform {

// Who besides the owner may go on reading and writing a file that is written.
enum class FileAccess {
    AsBefore,       // the old file's mode; a new file gets what its folder gives (0666 less the
                    // umask, or as the folder's default ACL allows)
    OwnerAndGroup,  // that mode without the other users' read and write bits (a server's group
                    // still reads the file)
    OwnerOnly,      // that mode without the group's and the other users' read and write bits;
                    // through a link, as OwnerAndGroup: the file the link names keeps its group
};

// Makes `content` the whole of the host file `file`. A link is written through: the file that it
// names gets the new content and the link stays. Gives the error of the step that failed, or
// none; a file that may not be written gives the error of opening it for writing.
std::error_code WriteWholeFile(const std::filesystem::path& file, std::string_view content,
                               FileAccess access = FileAccess::AsBefore);
// The same at a place found beforehand (FindPlaceWithin, where the links a write meets are bound).
std::error_code WriteWholeFile(const Place& place, std::string_view content,
                               FileAccess access = FileAccess::AsBefore);

// Makes a copy of the host file `source` the whole of `file`, as WriteWholeFile writes, with the
// source's mode (a new copy in a folder with a default ACL: as far as that ACL allows it), by the
// kernel's own copy where it can. A new `file` that cannot be finished is removed. New files that
// earlier writers left in the folder and no longer hold go at the process's first copy into it
// (WriteWholeFile: those beside `file`, at every write); `inNewFolder` says that `file` lies in a
// folder the caller has just made, where no earlier writer can have left anything.
std::error_code CopyWholeFile(const std::filesystem::path& source,
                              const std::filesystem::path& file, bool inNewFolder = false);
std::error_code CopyWholeFile(const std::filesystem::path& source, const Place& place,
                              bool inNewFolder = false);
// The same for the source `source` of the open folder `sourceFolder`, so that a copy of a whole
// folder looks each name up in the folder it has open.
std::error_code CopyWholeFile(int sourceFolder, const std::filesystem::path& source,
                              const Place& place, bool inNewFolder = false);

// The whole of the host file `file`: empty when there is no such file, nothing when it is there
// but cannot be read, so that a writer does not take a file it cannot read for an empty one. What
// is not a regular file (a pipe, a device, a folder) is not read (OpenForReading).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& file);

// Makes a file-size limit (RLIMIT_FSIZE) a failed write instead of the end of the process: every
// program calls it first thing in main.
void IgnoreFileSizeSignal();

}  // namespace platform
