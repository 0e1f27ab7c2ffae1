#pragma once
// The file-open dialog of the window programs goes through here, so a test answers it (a chosen
// file, or cancel) without a window blocking. Without a handler the toolkit's dialog is shown.
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct FileOpenRequest {
    std::string title;
    // Pairs of description and pattern separated by "|", as the common dialog takes them:
    // "Text files (*.txt)|*.txt|All files|*.*".
    std::string filter;
    std::string fileName;  // the file name the dialog starts with
    bool fileMustExist = false;
};

// The full Windows path of the chosen file, or nothing when the dialog was cancelled.
using FileOpenHandler = std::function<std::optional<std::string>(const FileOpenRequest&)>;

std::optional<std::string> ShowFileOpen(const FileOpenRequest& request);

// Replaces the handler; returns the one it replaced.
FileOpenHandler SetFileOpenHandler(FileOpenHandler handler);

// The toolkit's name filters for a common-dialog filter: "description (pattern)" per pair, the
// blanks around each half dropped and the pattern not repeated when the description shows it.
std::vector<std::string> NameFilters(const std::string& filter);
