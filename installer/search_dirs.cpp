#include "installer/search_dirs.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <vector>

#include "platform/files.h"

namespace {
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return text;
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
    // Anything that goes wrong inside one folder counts as not found there; the caller goes on.
    try {
        const auto entries = platform::FindFiles(Curpath + "*.*");
        if (!entries)
            return false;
        const std::string sought = Upper(strFName);
        std::vector<std::string> subFolders;
        for (const platform::FindData& entry : *entries) {
            const std::string name = entry.name.substr(0, entry.name.find('\0'));
            const bool folder = (entry.attributes & platform::FILE_ATTRIBUTE_DIRECTORY) != 0;
            if (folder && !name.empty() && name[0] != '.')
                subFolders.push_back(name);
            if (Upper(name) == sought) {
                hitPath = Curpath.substr(0, Curpath.size() >= 4 ? Curpath.size() - 4 : 0);
                return true;
            }
            if (betweenEntries)
                betweenEntries();
        }
        for (const std::string& name : subFolders) {
            if (SearchDirs(Curpath + name + "\\", strFName, hitPath, betweenEntries))
                return true;
        }
    } catch (const std::exception&) {
        return false;
    }
    return false;
}
