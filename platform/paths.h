#pragma once
// Windows paths as the programs spell them, mapped onto the host's file system through the
// drive table of the machine prefix. "\" and "/" both separate; each component is matched
// without regard to case against what exists ("Bin" finds "bin", "CAFÉ" finds "café"), and
// components that do not exist yet keep their spelling. Relative paths start at the current
// folder. Windows paths are 8-bit text in the code page (platform/code_page.h), host names are
// UTF-8: byte 0x80 in a Windows name is "€" in the host's. Paths that come back to the programs
// are in the code page, with "?" for a character of a host name that it cannot hold or that no
// Windows name can (a backslash, a colon, ...). Given back, a name with such a "?" leads to the
// one host entry listed under it, so a folder named "CD:1" is reached as "CD?1"; a name that
// stands for no entry, or for several ("a:b" and "a*b" both list as "a?b"), names nothing and
// cannot be made. The "?" of a path is no wildcard.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"

namespace platform {

// The host path that a Windows path names, or an empty path when its drive is not ready
// (a letter outside the drive table, or a UNC path) or a part holding "?" stands for no single
// host entry. A path that begins with "/" is already a host path and is returned unchanged.
std::filesystem::path HostPath(std::string_view windowsPath);

// The entry of the host folder `folder` named `name` (a host name) without regard to case (the
// exact name first), or `folder`/`name` as spelt when there is none.
std::filesystem::path HostChild(const std::filesystem::path& folder, const std::string& name);

// HostChild for a folder whose entry names the caller has read already (`entries`), so a walk
// that puts many names into one folder lists it once instead of once per name.
std::filesystem::path HostChildAmong(const std::filesystem::path& folder,
                                     const std::vector<std::string>& entries,
                                     const std::string& name);

// The Windows name of a host file name (UTF-8): the name in the code page, with "?" for each
// character that the code page cannot hold and for each that no Windows name can hold (a control
// character, \ / : * ? " < > |), so a listed name never carries a separator or a wildcard of
// its own into a path.
std::string WindowsName(std::string_view hostName);

// The Windows path of a host path: the drive whose folder holds it ("Z:\" for "/"), with "\"
// separators. A host path outside every drive comes back as it is.
std::string WindowsPath(const std::filesystem::path& hostPath);

// The drive letters of the machine, lower case, in order ('c', 'z').
std::vector<char> Drives();

// True when `letter` is in the drive table and its folder exists.
bool DriveReady(char letter);

// The current folder as a Windows path ("C:\Setup"; a drive's root ends in "\").
std::string CurrentDirectory();

// Windows-style forms that copy into a caller's buffer: they return the length copied, or,
// when the text and its NUL do not fit in `size`, the size needed and leave the buffer as it was.
unsigned long GetCurrentDirectory(unsigned long size, char* buffer);
unsigned long GetWindowsDirectory(char* buffer, unsigned long size);
unsigned long GetSystemDirectory(char* buffer, unsigned long size);

// Makes a Windows folder the current folder (of the whole process).
Error SetCurrentDirectory(const std::string& windowsPath);

// The Windows folder and its System32 folder ("C:\Windows", "C:\Windows\System32").
std::string WindowsDirectory();
std::string SystemDirectory();

}  // namespace platform
