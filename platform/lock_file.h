#pragma once
// An exclusive lock held through a lock file beside what it guards, for as long as the object
// lives, so that two programs changing the same files at once wait for each other. The lock file
// is made when missing and stays.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

namespace platform {

class LockFile {
public:
    explicit LockFile(const std::filesystem::path& lockFile) {
        fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ >= 0)
            ::flock(fd_, LOCK_EX);
    }
    ~LockFile() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // False when the lock file could not be opened (a folder that is missing or cannot be
    // written): then nothing is locked.
    bool ok() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace platform
