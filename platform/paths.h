#pragma once
// Windows paths as the programs spell them, mapped onto the host's file system.
#include <filesystem>
#include <string_view>

namespace platform {

// The host path that a Windows path names. A path that begins with "/" is already a host path.
std::filesystem::path HostPath(std::string_view windowsPath);

}  // namespace platform
