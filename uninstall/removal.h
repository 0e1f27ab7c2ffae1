#pragma once
// The removal list and the folder its paths lie below. The list (Uninstall.lst in the program
// folder) is a text file in the 8-bit code page, one path per line, each relative to the base
// folder and beginning with "\"; a line may name several files of one folder with "*" and "?".
// The base is the cgi folder that the installer recorded (`webcgi`) without its "\cgi-bin".
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// How many lines of the list are used; later lines are ignored.
constexpr int kRemovalPasses = 743;

// The longest path Windows takes, in characters: a longer line of the list names no file.
constexpr std::size_t kLongestPath = 32767;

// `webcgi`, less any final backslashes, without its last 8 characters; empty when that leaves
// nothing.
std::string RemovalBase(const std::string& webcgi);

// The folder that the deletions keep to (platform::DeleteFiles with `within`): the base, or, for
// a base that is a drive alone ("C:", Apache at a drive's root), that drive's root ("C:\"), which
// the base followed by a line names; "C:" alone would be the drive's current folder.
std::string RemovalFolder(const std::string& base);

// True when deleting what `base + line` names stays below the web server's root that `webcgi`
// names. Refused: a `webcgi` that is not a full path ending in "\cgi-bin", final backslashes
// aside (any other cgi folder gives a base that is not the web server's root, and an empty or
// relative base would put the list's paths at the root of the current drive or in the program
// folder), and a line that does not begin with a separator (it would run on into a sibling of
// the base) or that climbs out with "..". Links are the platform's part: the deletion itself
// keeps to the base's real location (platform::DeleteFiles with `within`).
bool MayDelete(const std::string& webcgi, const std::string& line);

// Reads the removal list line by line; a list that cannot be opened reads as empty, and so does
// one that is not a regular file (a pipe with no writer would hold the window for good). A line
// ends with a line feed, and a carriage return before it is dropped. Reading is bounded, so a
// list of any length costs bounded time and memory: a line is kept only up to kLongestPath
// characters, and no more of the list is read than kRemovalPasses lines of that length could
// fill.
class RemovalList {
public:
    explicit RemovalList(const std::string& windowsPath);
    ~RemovalList();
    RemovalList(const RemovalList&) = delete;
    RemovalList& operator=(const RemovalList&) = delete;

    // The next line without its line end, in the code page as written; an empty line for one
    // longer than kLongestPath; nothing at the end, or where the bound stops reading in a line.
    std::optional<std::string> Next();

private:
    // True when the buffer holds unread bytes, reading more of the list if need be.
    bool Fill();

    int fd_;              // -1 when the list could not be opened
    bool ended_ = false;  // the list's end was read, or a read failed
    bool failed_ = false;
    std::vector<char> buffer_;
    std::size_t start_ = 0;  // the buffer's unread bytes: [start_, end_)
    std::size_t end_ = 0;
    std::size_t unread_;  // bytes the list may still give
};
