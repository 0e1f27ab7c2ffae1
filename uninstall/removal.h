#pragma once
// The removal list and the folder its paths lie below. The list (Uninstall.lst in the program
// folder) is a text file in the 8-bit code page, one path per line, each relative to the base
// folder and beginning with "\"; a line may name several files of one folder with "*" and "?".
// The base is the cgi folder that the installer recorded (`webcgi`) without its "\cgi-bin".
#include <cstddef>
#include <fstream>
#include <optional>
#include <string>

// How many lines of the list are used; later lines are ignored.
constexpr int kRemovalPasses = 743;

// `webcgi`, less any final backslashes, without its last 8 characters; empty when that leaves
// nothing.
std::string RemovalBase(const std::string& webcgi);

// True when deleting what `base + line` names stays below the web server's root that `webcgi`
// names. Refused: a `webcgi` that is not a full path ending in "\cgi-bin", final backslashes
// aside (any other cgi folder gives a base that is not the web server's root, and an empty or
// relative base would put the list's paths at the root of the current drive or in the program
// folder), and a line that does not begin with a separator (it would run on into a sibling of
// the base) or that climbs out with "..". Links are the platform's part: the deletion itself
// keeps to the base's real location (platform::DeleteFiles with `within`).
bool MayDelete(const std::string& webcgi, const std::string& line);

// Reads the removal list line by line; a list that cannot be opened reads as empty.
class RemovalList {
public:
    explicit RemovalList(const std::string& windowsPath);

    // The next line without its line end, in the code page as written; nothing at the end.
    std::optional<std::string> Next();

private:
    std::ifstream in_;
};
