#pragma once
// The depth-first search for a file below a folder: each folder's own entries are looked at
// before any of its sub-folders, and folders whose names begin with "." are not entered. The search
// only reads, so it follows folder links wherever they lead, but never one back into a folder it
// is in already.
#include <functional>
#include <string>

// Searches `Curpath` and its sub-folders for an entry named `strFName` (case ignored; a folder of
// that name counts too). On a hit `hitPath` becomes the path of the folder that holds it, with its
// final "\", less its last 4 characters. `betweenEntries` runs after every entry that is not a
// hit, so the window can repaint while the search walks.
bool SearchDirs(std::string Curpath, std::string strFName, std::string& hitPath,
                const std::function<void()>& betweenEntries = {});
