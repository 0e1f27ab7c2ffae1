/*
 * Opens a file for reading without blocking, checks with fstat that it is a regular file, and only
 * then makes its reads blocking again.
 */
#include "platform/open_for_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

int OpenForReading(const std::filesystem::path& file, std::error_code& error) {
    struct stat opened {};
    // The file's stat data is not needed here and is dropped.
    return OpenForReading(AT_FDCWD, file, error, opened);
}

int OpenForReading(int folder, const std::filesystem::path& file, std::error_code& error,
                   struct stat& opened) {
    error.clear();
    // Not waiting: a pipe with no writer, or a device that is not ready, answers at once.
    const int fd = ::openat(folder, file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error.assign(errno, std::generic_category());
        return -1;
    }
    int refusal = 0;
    // Checked on the open descriptor, not the name, so what is judged is exactly what was opened.
    if (::fstat(fd, &opened) != 0) {
        refusal = errno;
    } else if (S_ISDIR(opened.st_mode)) {
        refusal = EISDIR;
    } else if (!S_ISREG(opened.st_mode)) {
        refusal = EINVAL;
    } else {
        // O_NONBLOCK is cleared only once the file is known to be regular, so later reads wait for
        // data as usual.
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
            refusal = errno;
    }
    // On any refusal the descriptor is closed here, so the caller only ever owns a descriptor when
    // -1 is not returned.
    if (refusal != 0) {
        ::close(fd);
        error.assign(refusal, std::generic_category());
        return -1;
    }
    return fd;
}

}  // namespace platform
