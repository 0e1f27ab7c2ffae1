#pragma once
// An exclusive lock on a file for as long as the object lives, so that two programs that read,
// change and write the same file at once wait for each other instead of losing each other's
// changes. It is taken on the file itself, which a whole write may replace by a rename: once the
// lock is held, the name is looked up again, and a lock on a file that the name no longer names
// is let go and taken anew on the one it names now. While the file is missing, its folder is
// locked instead, until the first writer has made the file. Nothing is left on the disk.
//
// Only a process that may write the file can take its lock (a write lock of the open file, which
// conflicts with the record locks of other programs as well). The wait is bounded: a program
// does not hang for good on a lock that another process never lets go, it gives up after a few
// seconds and then holds nothing, and its caller writes nothing.
#include <filesystem>

namespace platform {

class LockFile {
public:
    explicit LockFile(const std::filesystem::path& file);
    ~LockFile();
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // False when the lock could not be had (the file may not be written, its folder is missing,
    // or another process held the lock for the whole wait): then nothing may be written.
    bool ok() const { return ok_; }

private:
    int fd_ = -1;
    bool ok_ = false;
};

}  // namespace platform
