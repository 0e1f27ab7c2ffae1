#include "platform/lock_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

namespace platform {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Far longer than any of our writers holds a lock (a read, a change and a whole write of a small
// file), far shorter than a user waits for a program that seems to hang.
constexpr auto kLongestWait = std::chrono::seconds(10);

// 0 when the lock is had, else the error: EAGAIN (or EACCES, EWOULDBLOCK) while another holds it.
int TryLock(int fd, bool folder) {
    if (folder)
        return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;  // from the start, l_len 0: to the end, however long it grows
    return ::fcntl(fd, F_OFD_SETLK, &whole) == 0 ? 0 : errno;
}

bool HeldByAnother(int error) {
    return error == EAGAIN || error == EACCES || error == EWOULDBLOCK;
}

// A file system that keeps no locks: nothing can be held there, by us or by anyone.
bool NoLocksThere(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL || error == EBADF;
}

// Whether `file` still names what the lock was taken on: the open file `fd`, or nothing at all
// when `fd` is its folder.
bool StillNamed(int fd, bool folder, const fs::path& file) {
    struct stat named {};
    if (::stat(file.c_str(), &named) != 0)
        return folder && errno == ENOENT;
    struct stat locked {};
    return !folder && ::fstat(fd, &locked) == 0 && locked.st_dev == named.st_dev &&
           locked.st_ino == named.st_ino;
}

}  // namespace

LockFile::LockFile(const fs::path& file) {
    const Clock::time_point deadline = Clock::now() + kLongestWait;
    while (Clock::now() < deadline) {
        bool folder = false;
        int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0 && errno == ENOENT) {
            folder = true;
            const fs::path parent = file.has_parent_path() ? file.parent_path() : fs::path(".");
            fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        }
        if (fd < 0)
            return;
        int error = TryLock(fd, folder);
        for (auto pause = std::chrono::milliseconds(1);
             HeldByAnother(error) && Clock::now() < deadline;
             pause = std::min(pause * 2, std::chrono::milliseconds(20))) {
            std::this_thread::sleep_for(pause);
            error = TryLock(fd, folder);
        }
        if (error != 0 && !NoLocksThere(error)) {
            ::close(fd);
            return;
        }
        if (StillNamed(fd, folder, file)) {
            fd_ = fd;
            ok_ = true;
            return;
        }
        // Replaced or made while this process waited: the lock goes to the file named now.
        ::close(fd);
    }
}

LockFile::~LockFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

}  // namespace platform
