#include "platform/paths.h"

#include <string>

namespace platform {

std::filesystem::path HostPath(std::string_view windowsPath) {
    std::string path(windowsPath);
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return std::filesystem::path(path);
}

}  // namespace platform
