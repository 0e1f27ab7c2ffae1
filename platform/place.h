#pragma once
// Where a write lands: a folder opened once and the name of the file in it. A write opens the file
// relative to that folder without following a link in its last component, and makes and renames
// its new file inside it, so the file that is judged is the file that is written: a link swapped
// in after the place was found makes the write fail (or is replaced like any file of that name),
// it never takes the write anywhere else. Host paths here; the Windows side maps its paths first.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace platform {

class Place {
public:
    Place() = default;
    // Takes `folder`, an open descriptor of the folder (O_PATH is enough); `throughLink` says that
    // the file was reached through a link in the last component of the name it was given.
    Place(int folder, std::string name, bool throughLink = false)
        : folder_(folder), name_(std::move(name)), throughLink_(throughLink) {}
    // The place `name` in `folder`, a descriptor that stays the caller's.
    static Place Borrowed(int folder, std::string name) {
        Place place(folder, std::move(name));
        place.owned_ = false;
        return place;
    }
    Place(Place&& other) noexcept;
    Place& operator=(Place&& other) noexcept;
    Place(const Place&) = delete;
    Place& operator=(const Place&) = delete;
    ~Place();

    int Folder() const { return folder_; }
    const std::string& Name() const { return name_; }
    bool ThroughLink() const { return throughLink_; }

private:
    int folder_ = -1;
    std::string name_;
    bool throughLink_ = false;
    bool owned_ = true;
};

// The place of the host file `file`, following every link on the way, its last component's too,
// wherever it leads: a settings file the program names is written through its link. A last link
// that leads nowhere is the place itself, and a write replaces it.
std::error_code FindPlace(const std::filesystem::path& file, Place& place);

// The place of the host file `file` when the folder that holds it and every link met on the way
// (its last component's too) lie in one of the host folders `within`, which may themselves be
// links. The folders are opened one component at a time from the opened `within` folder, none
// through a link, so a link swapped in meanwhile fails the look-up instead of leading out.
// Errors: permission_denied for a link out of every `within` folder or one that leads nowhere (a
// write would make its target wherever it points), no_such_file_or_directory for a folder that
// is not there.
std::error_code FindPlaceWithin(const std::vector<std::filesystem::path>& within,
                                const std::filesystem::path& file, Place& place);

// The folder `name` of the open folder `folder`, opened without following a link, only to be named
// (O_PATH) or, with `readable`, to be listed too; -1 and errno when it is no folder or is a link.
int OpenFolderAt(int folder, const std::string& name, bool readable = false);

}  // namespace platform
