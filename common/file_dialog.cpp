#include "common/file_dialog.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QSettings>
#include <QStringList>
#include <algorithm>
#include <utility>

#include "common/blanks.h"
#include "common/code_page_qt.h"
#include "platform/paths.h"

namespace {

FileOpenHandler& CurrentHandler() {
    static FileOpenHandler handler;
    return handler;
}

// The toolkit's dialog keeps its state (the folders visited, its sizes) in per-user settings of
// the toolkit's own, in the user's home, and a desktop's native dialog keeps a list of recent
// files there too. No program writes outside its machine, and the dialog needs nothing kept: it
// always starts where the common dialog would. So the toolkit's own dialog is used, and its
// per-user settings are given a folder that cannot hold a file, where nothing is read or kept.
void KeepNoToolkitSettings() {
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
}

std::optional<std::string> ShowToolkitDialog(const FileOpenRequest& request) {
    KeepNoToolkitSettings();
    // The dialog starts in the program's current folder, as the common dialog does: the host
    // folder itself, which its Windows name may not lead back to (two names listed alike).
    const std::filesystem::path start = platform::HostPath(".");
    QFileDialog dialog(QApplication::activeWindow(), FromCodePage(request.title),
                       QFile::decodeName(start.string().c_str()));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    QStringList filters;
    for (const std::string& f : NameFilters(request.filter))
        filters << FromCodePage(f);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (!request.fileName.empty())
        dialog.selectFile(FromCodePage(request.fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return platform::WindowsPath(
        std::filesystem::path(QFile::encodeName(dialog.selectedFiles().first()).toStdString()));
}

}  // namespace

std::optional<std::string> ShowFileOpen(const FileOpenRequest& request) {
    if (const FileOpenHandler& handler = CurrentHandler())
        return handler(request);
    return ShowToolkitDialog(request);
}

FileOpenHandler SetFileOpenHandler(FileOpenHandler handler) {
    return std::exchange(CurrentHandler(), std::move(handler));
}

std::vector<std::string> NameFilters(const std::string& filter) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= filter.size()) {
        const std::size_t bar = filter.find('|', start);
        const std::size_t end = bar == std::string::npos ? filter.size() : bar;
        parts.push_back(filter.substr(start, end - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    std::vector<std::string> filters;
    if (filter.empty())
        return filters;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        const std::string description = TrimBlanks(parts[i]);
        const std::string pattern = TrimBlanks(parts[i + 1]);
        if (pattern.empty())
            continue;
        const bool shown = description.find("(" + pattern + ")") != std::string::npos;
        // The common dialog separates several patterns with ";", the toolkit with blanks.
        std::string patterns = pattern;
        std::replace(patterns.begin(), patterns.end(), ';', ' ');
        if (shown) {
            filters.push_back(description);
        } else {
            filters.push_back((description.empty() ? pattern : description) + " (" + patterns +
                              ")");
        }
    }
    return filters;
}
