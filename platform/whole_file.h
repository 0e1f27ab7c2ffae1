#pragma once
// Writing a file whole. The new content goes into a new file in the same folder, which replaces
// the old file by a rename only once every byte of it is written and flushed to the disk, so a
// reader sees either the old file or the new one, never a part. A write that fails on the way (a
// full disk, a file-size limit, a folder that cannot be written) leaves the old file byte for
// byte as it was and no new file behind.
#include <filesystem>
#include <string_view>
#include <system_error>

namespace platform {

// Who besides the owner may go on reading and writing a file that is written.
enum class FileAccess {
    AsBefore,       // the old file's mode; a new file gets the usual one (0666 less the umask)
    OwnerAndGroup,  // that mode without the other users' read and write bits (a server's group
                    // still reads the file)
    OwnerOnly,      // that mode without the group's and the other users' read and write bits
};

// Makes `content` the whole of the host file `file`. A link is written through: the file that it
// names gets the new content and the link stays. The old file's owner and group are kept where
// the process may keep them. Gives the error of the step that failed, or none.
std::error_code WriteWholeFile(const std::filesystem::path& file, std::string_view content,
                               FileAccess access = FileAccess::AsBefore);

// Makes a copy of the host file `source` the whole of `file`, as WriteWholeFile writes, with the
// source's mode; the old file's owner and group are kept where the process may keep them.
std::error_code CopyWholeFile(const std::filesystem::path& source,
                              const std::filesystem::path& file);

}  // namespace platform
