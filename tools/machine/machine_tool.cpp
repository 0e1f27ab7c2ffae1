/*
 * Stages a test machine: it creates the machine under a prefix, writes and reads its registry
 * values, and lays out the folders and registry entries of an Apache server and a streaming
 * server. Every operation returns a platform Error, which is empty on success and otherwise
 * carries a code and the "machine" source. Registry return codes and folder failures are turned
 * into that Error here. Callers make the machine with Create before staging anything else.
 */
#include "tools/machine/machine_tool.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <vector>

#include "platform/machine.h"
#include "platform/paths.h"

namespace machine_tool {
namespace {

namespace fs = std::filesystem;
using platform::Error;

constexpr const char* kSource = "machine";

std::string Upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// ERROR_SUCCESS gives an empty Error; any other code is kept as the Error's code and shown in its
// message.
Error RegistryError(long rc) {
    return rc == platform::ERROR_SUCCESS
               ? Error{}
               : Error{rc, kSource,
                       "The registry value could not be written (code " + std::to_string(rc) + ")"};
}

// Creates a Windows folder with every folder above it.
Error MakeFolders(const std::string& windowsPath) {
    const fs::path host = platform::HostPath(windowsPath);
    std::error_code ec;
    // A Windows path that HostPath cannot place on the host comes back empty and is reported as
    // kDeviceUnavailable.
    if (host.empty())
        return platform::MakeError(platform::kDeviceUnavailable, kSource);
    fs::create_directories(host, ec);
    if (ec)
        return platform::MakeError(platform::kPathNotFound, kSource);
    return {};
}

std::string WithoutFinalBackslash(std::string path) {
    // The length check keeps a drive root whole: "C:\Apache\\" becomes "C:\Apache", while "C:\"
    // stays as it is.
    while (path.size() > 3 && (path.back() == '\\' || path.back() == '/'))
        path.pop_back();
    return path;
}

}  // namespace

Error Create(const fs::path& prefix) {
    return platform::CreateMachine(prefix);
}

std::optional<platform::HKEY> RootByName(const std::string& name) {
    // Names match in any case, in short or long form: "hkcu" gives HKEY_CURRENT_USER, and any
    // other name gives nothing.
    const std::string upper = Upper(name);
    if (upper == "HKLM" || upper == "HKEY_LOCAL_MACHINE")
        return platform::HKEY_LOCAL_MACHINE;
    if (upper == "HKCU" || upper == "HKEY_CURRENT_USER")
        return platform::HKEY_CURRENT_USER;
    return std::nullopt;
}

Error SetString(platform::HKEY root, const std::string& key, const std::string& name,
                const std::string& value) {
    return RegistryError(platform::RegSetString(root, key, name, value));
}

Error SetDword(platform::HKEY root, const std::string& key, const std::string& name,
               std::uint32_t value) {
    return RegistryError(platform::RegSetDword(root, key, name, value));
}

std::optional<std::string> GetValue(platform::HKEY root, const std::string& key,
                                    const std::string& name) {
    platform::HKEY handle = nullptr;
    if (platform::RegOpenKeyEx(root, key, &handle) != platform::ERROR_SUCCESS)
        return std::nullopt;
    unsigned long type = 0;
    unsigned long size = 0;
    std::optional<std::string> result;
    // The first query, with no buffer, only learns the size; the second fills a buffer of that
    // size.
    if (platform::RegQueryValueEx(handle, name, &type, nullptr, &size) == platform::ERROR_SUCCESS) {
        std::vector<unsigned char> data(size);
        if (platform::RegQueryValueEx(handle, name, &type, data.data(), &size) ==
            platform::ERROR_SUCCESS) {
            // A DWORD is read little-endian, so the bytes 01 00 00 00 give "1".
            if (type == platform::REG_DWORD && size == 4) {
                const std::uint32_t v = data[0] | (data[1] << 8) | (data[2] << 16) |
                                        (static_cast<std::uint32_t>(data[3]) << 24);
                result = std::to_string(v);
            } else {
                // Other types are read as text up to the first NUL.
                const std::string text(data.begin(), data.end());
                result = text.substr(0, text.find('\0'));
            }
        }
    }
    platform::RegCloseKey(handle);
    return result;
}

Error StageApache(const std::string& serverRoot, const std::string& version) {
    // The version becomes one subkey under kApacheKey, so it must be non-empty and contain no
    // backslash.
    if (version.empty() || version.find('\\') != std::string::npos) {
        return platform::MakeError(platform::kInvalidArgument, kSource);
    }
    // The folders use the trimmed root, while ServerRoot keeps serverRoot exactly as given, final
    // backslash included.
    const std::string root = WithoutFinalBackslash(serverRoot);
    for (const char* sub : {"\\htdocs", "\\cgi-bin"}) {
        if (Error err = MakeFolders(root + sub))
            return err;
    }
    return SetString(platform::HKEY_LOCAL_MACHINE, std::string(kApacheKey) + "\\" + version,
                     "ServerRoot", serverRoot);
}

Error StageStreamingServer(const std::string& folder) {
    const std::string bin = WithoutFinalBackslash(folder) + "\\Bin";
    if (Error err = MakeFolders(bin))
        return err;
    std::ofstream out(platform::HostPath(bin + "\\rmserver.exe"), std::ios::binary);
    out << "staged streaming server\n";
    out.close();
    // The stream is checked after close, so a failed open, write or flush all give
    // kPathFileAccessError.
    if (!out)
        return platform::MakeError(platform::kPathFileAccessError, kSource);
    return {};
}

}  // namespace machine_tool
