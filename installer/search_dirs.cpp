#include "installer/search_dirs.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <vector>

#include "platform/files.h"

namespace {

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::toupper(x) == std::toupper(y);
           });
}

// SearchDirs below the folder `Curpath` that `walk` is in. The walk knows the host folder of each
// step and the host entry of each name it listed, so no path is mapped twice; it follows links
// wherever they lead, since the search only reads, but never round a loop.
bool SearchIn(platform::FolderWalk& walk, const std::string& Curpath, const std::string& strFName,
              std::string& hitPath, const std::function<void()>& betweenEntries) {
    // Anything that goes wrong inside one folder counts as not found there; the caller goes on.
    try {
        const auto entries = walk.List();
        if (!entries)
            return false;
        std::vector<platform::FindData> subFolders;
        for (const platform::FindData& entry : *entries) {
            const std::string name = entry.name.substr(0, entry.name.find('\0'));
            const bool folder = (entry.attributes & platform::FILE_ATTRIBUTE_DIRECTORY) != 0;
            if (folder && !name.empty() && name[0] != '.')
                subFolders.push_back({name, entry.attributes, entry.hostName});
            if (SameNameIgnoringCase(name, strFName)) {
                hitPath = Curpath.substr(0, Curpath.size() >= 4 ? Curpath.size() - 4 : 0);
                return true;
            }
            if (betweenEntries)
                betweenEntries();
        }
        for (const platform::FindData& folder : subFolders) {
            const std::string below = Curpath + folder.name + "\\";
            if (!walk.Enter(folder))
                continue;
            const bool found = SearchIn(walk, below, strFName, hitPath, betweenEntries);
            walk.Leave();
            if (found)
                return true;
        }
    } catch (const std::exception&) {
        return false;
    }
    return false;
}

}  // namespace

bool SearchDirs(std::string Curpath, std::string strFName, std::string& hitPath,
                const std::function<void()>& betweenEntries) {
    if (Curpath.empty() || strFName.empty())
        return false;
    if (strFName.back() == '\\')
        strFName = strFName.substr(0, strFName.find('\\'));
    if (Curpath.back() != '\\')
        Curpath += '\\';
    try {
        platform::FolderWalk walk(Curpath, platform::OutwardLinks::Followed);
        return SearchIn(walk, Curpath, strFName, hitPath, betweenEntries);
    } catch (const std::exception&) {
        return false;
    }
}
