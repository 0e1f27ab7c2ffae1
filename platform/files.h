#pragma once
// Files and folders by Windows path: listing with attributes, attribute changes, existence,
// folder creation, copying files and whole folders, deleting by wildcard and writing a text
// file. Read-only is the owner's write bit, a name that begins with "." is hidden, and there is
// no system attribute. The layer itself refuses to overwrite or delete a read-only file, as
// Windows does, also for root, whom the kernel would let write anything.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/links.h"
#include "platform/place.h"
#include "platform/whole_file.h"

namespace platform {

constexpr unsigned long FILE_ATTRIBUTE_READONLY = 0x01;
constexpr unsigned long FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr unsigned long FILE_ATTRIBUTE_SYSTEM = 0x04;
constexpr unsigned long FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr unsigned long FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr unsigned long FILE_ATTRIBUTE_NORMAL = 0x80;  // alone: none of the others
constexpr unsigned long INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// One entry of a folder listing.
struct FindData {
    std::string name;
    unsigned long attributes = 0;
    // The host name the entry was listed from (UTF-8; empty for "." and ".."). Several host
    // names can list as one `name` ("a?.txt" for "a\.txt", "a*.txt" and "a日.txt", whose "日"
    // the code page lacks), so a walk goes by this, never by `name` mapped again.
    std::string hostName;
};

// The entries of a folder that match the pattern in the last part of `pattern`
// ("C:\Program Files\*.*", "C:\x\*.dll"; "*" and "?" match without regard to case, "*.*" also
// names without a dot), in the order the file system gives them. "." and ".." come first, as in
// any folder but a drive's root. Hidden entries are listed too; callers that skip them look at
// the attributes. Names are in the code page, with "?" for a character that it cannot hold or
// that no Windows name can (see WindowsName in platform/paths.h). Nothing (no vector) when the
// listing cannot be started: the folder does not exist or its drive is not ready.
std::optional<std::vector<FindData>> FindFiles(const std::string& pattern);

// A depth-first walk below one folder, as the installer's search and attribute walk make it. It
// lists the folder it is in and goes down into a sub-folder and back without mapping a Windows
// path again (it knows the host folder of each step, and the host entry behind each name it
// listed), and it keeps the link rule of links.h: it never goes round a loop, and a walk that
// changes (outward links refused) neither enters a sub-folder that is a link out of the walk's
// folder nor changes a file that is one; a walk that only reads follows such links. A walk that
// changes holds each folder it is in open and changes a file relative to it, never through a link
// in the file's name, so a link swapped in after the look makes the change fail instead of
// reaching outside.
class FolderWalk {
public:
    // A walk at the Windows folder `folder`; one that does not exist (or whose drive is not
    // ready) lists nothing.
    explicit FolderWalk(const std::string& folder, OutwardLinks outward = OutwardLinks::Refused);
    ~FolderWalk();
    FolderWalk(const FolderWalk&) = delete;
    FolderWalk& operator=(const FolderWalk&) = delete;

    // The entries of the folder the walk is in, as FindFiles(<folder>\*.*) gives them, except
    // that the attributes hold only the folder and hidden bits: the read-only bit would cost a
    // look at every file. Nothing when the folder cannot be listed.
    std::optional<std::vector<FindData>> List() const;

    // Goes down into the sub-folder `entry` of the last List(); false, and the walk stays, when it
    // is no folder or the link rule keeps the walk out.
    bool Enter(const FindData& entry);

    // Goes back up after Enter.
    void Leave();

    // SetFileAttributes for `entry` of the last List(); an entry that is a link out of the walk's
    // folder is left as it is (no error) when outward links are refused.
    Error SetAttributes(const FindData& entry, unsigned long attributes);

private:
    WalkPath path_;
    bool driveRoot_;
    std::size_t depth_ = 0;
    std::vector<int> folders_;  // a walk that changes: the open folders, the one it is in last
};

// True when `name` matches the wildcard `pattern` as a folder listing matches it.
bool MatchesPattern(const std::string& name, const std::string& pattern);

// The attributes of a file or folder, or INVALID_FILE_ATTRIBUTES when there is none.
unsigned long GetFileAttributes(const std::string& path);

// Sets the read-only attribute as `attributes` says (FILE_ATTRIBUTE_NORMAL clears it); hidden,
// system and archive cannot be changed here and are ignored. With `within`, on the file found at
// its place as CopyFile finds it (a link out of every `within` folder: 70).
Error SetFileAttributes(const std::string& path, unsigned long attributes,
                        const std::vector<std::string>& within = {});

bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);

// Creates one folder; the folder that holds it must exist. Errors: 58 when the name exists,
// 76 when the folder above is missing.
Error CreateFolder(const std::string& path);

// Copies a file. A destination that ends in "\" is a folder that receives the file under its
// own name. The copy keeps the source's read-only attribute. With `within` (folders, which may
// themselves be links), the destination's folder and every link met on the way to it must lie in
// one of them, decided on the folders and file that are opened (platform/place.h). Errors: 53
// source missing, 76 destination folder missing, 58 destination exists and `overwrite` is false,
// 70 destination read-only (or the source itself), or a link out of every `within` folder.
Error CopyFile(const std::string& source, const std::string& destination, bool overwrite = true,
               const std::vector<std::string>& within = {});

// Copies the contents of folder `source` (every file and sub-folder, with all below) into
// `destination`, which is created when missing (one level: the folder that holds it must exist).
// A destination that ends in "\" is an existing folder that receives a copy of `source` under
// its own name. Files of the same name (without regard to case) are overwritten, other files
// stay. Stops at the first failure; what was copied stays. Errors: 76 source or the folder
// above the destination missing, 70 a read-only file in the way, a destination inside the source
// (or a source link into the destination) or a destination link that leads out of the
// destination, 58 a file where a folder must go. The source is only read: a link in it is copied
// as what it names (a file link as the file, a folder link as a folder), wherever it leads, but a
// link back into a folder that the copy is in already (a loop) is not copied.
Error CopyFolder(const std::string& source, const std::string& destination, bool overwrite = true);

// Deletes the files that `pattern` names; its last part may hold "*" and "?". Folders are never
// deleted, and a name that is a link is removed as a link, never followed. With `within`, files
// are deleted only when the folder that holds them lies, links resolved, in that folder or below
// it. Errors: 76 folder missing, 53 no file matches, 70 the folder lies outside `within`, 75 a
// matching file is read-only or cannot be deleted (the files before it are gone).
Error DeleteFiles(const std::string& pattern, const std::string& within = {});

// The place (platform/place.h) where a write of the host file `file` lands: with `within`
// (folders, which may themselves be links), where the file's folder and every link met on the way
// lie in one of them, else wherever its links lead. Errors, from `source`: 76 a folder on the way
// missing, 70 a link out of every `within` folder (or one that leads nowhere).
Error PlaceForWrite(const std::filesystem::path& file, const std::vector<std::string>& within,
                    Place& place, const std::string& source);

// Creates (or, with `overwrite`, replaces) a text file holding exactly `text`, written whole
// (platform/whole_file.h) with the access that `access` leaves; `within` bounds the links on the
// way as for CopyFile. Errors: 76 folder missing, 58 exists and not `overwrite`, 70 read-only or a
// link out of every `within` folder, 61 the disk is full; after an error the old file is as it
// was.
Error WriteTextFile(const std::string& path, const std::string& text, bool overwrite = true,
                    FileAccess access = FileAccess::AsBefore,
                    const std::vector<std::string>& within = {});

}  // namespace platform
