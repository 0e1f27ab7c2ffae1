/*
 * Writes the two kinds of Start-menu entry. CreateShortcut settles the file name's extension and
 * passes everything to platform::SaveShortcut. WriteUrlShortcut composes the two-line text itself
 * and writes it with platform::WriteTextFile.
 */
#include "installer/shortcuts.h"

#include <algorithm>
#include <cctype>

#include "platform/files.h"
#include "platform/shortcut.h"

platform::Error CreateShortcut(const std::string& path, const std::string& description,
                               const std::string& target, const std::string& workingFolder,
                               const std::vector<std::string>& within) {
    // A path shorter than four characters is compared whole, so "a" becomes "a.lnk".
    std::string ending = path.size() >= 4 ? path.substr(path.size() - 4) : path;
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // "Site.URL" is kept as it is; "Site" becomes "Site.lnk".
    const std::string file = (ending == ".lnk" || ending == ".url") ? path : path + ".lnk";
    return platform::SaveShortcut(file, description, target, workingFolder, within);
}

platform::Error WriteUrlShortcut(const std::string& path, const std::string& url,
                                 const std::vector<std::string>& within) {
    return platform::WriteTextFile(path, "[Internetshortcut]\r\nURL=" + url + "\r\n", true,
                                   platform::FileAccess::AsBefore, within);
}
