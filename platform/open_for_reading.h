#pragma once
// Opening a file that is read by its name. Anyone who may write the folder can put a named pipe,
// a device or a folder where a settings file or a list is expected; opening a pipe that no one
// writes waits for ever, and a device may never end. So the name is opened without waiting and
// the file that was opened is judged: only a regular file is read. A link is followed, wherever
// it leads, as every read follows links.
#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace platform {

// A descriptor of the host file `file`, open for reading with reads that wait for their data as
// usual; -1 with `error` set when it cannot be opened (the open's own error, ENOENT for a file
// that is not there) or is not a regular file (EISDIR for a folder, EINVAL for a pipe, device
// or socket). The caller closes it.
int OpenForReading(const std::filesystem::path& file, std::error_code& error);

// The same for `file` relative to the open folder `folder` (AT_FDCWD: the current folder), with
// what the file that was opened is, for a caller that needs its size or mode.
int OpenForReading(int folder, const std::filesystem::path& file, std::error_code& error,
                   struct stat& opened);

}  // namespace platform
