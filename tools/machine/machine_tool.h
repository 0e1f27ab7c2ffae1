#pragma once
// Builds and inspects Windows machines (machine prefixes) for tests and the demo: a fresh
// machine, registry values, a staged Apache and a staged streaming server, drives and services.
// Everything works on the current machine ($ORVANE_PREFIX, see platform/machine.h), except
// Create, which names its folder.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/error.h"
#include "platform/registry.h"

namespace machine_tool {

constexpr const char* kApacheKey = "Software\\Apache Group\\Apache";
constexpr const char* kDefaultServerRoot = "C:\\Program Files\\Apache Group\\Apache";
constexpr const char* kDefaultApacheVersion = "1.3.20";
constexpr const char* kDefaultStreamingServer = "C:\\Program Files\\Real\\Helix Server";

// Makes `prefix` a fresh machine (or completes one).
platform::Error Create(const std::filesystem::path& prefix);

// "HKLM" / "HKEY_LOCAL_MACHINE" / "HKCU" / "HKEY_CURRENT_USER", in any case.
std::optional<platform::HKEY> RootByName(const std::string& name);

platform::Error SetString(platform::HKEY root, const std::string& key, const std::string& name,
                          const std::string& value);
platform::Error SetDword(platform::HKEY root, const std::string& key, const std::string& name,
                         std::uint32_t value);

// A value as text: a string up to its first NUL, a DWORD in decimal; nothing when it is missing.
std::optional<std::string> GetValue(platform::HKEY root, const std::string& key,
                                    const std::string& name);

// Apache as its installer leaves it: the key kApacheKey\<version> with the string value
// ServerRoot, and the folders ServerRoot\htdocs and ServerRoot\cgi-bin.
platform::Error StageApache(const std::string& serverRoot = kDefaultServerRoot,
                            const std::string& version = kDefaultApacheVersion);

// The streaming server as its installer leaves it, as far as the system looks:
// <folder>\Bin\rmserver.exe.
platform::Error StageStreamingServer(const std::string& folder = kDefaultStreamingServer);

}  // namespace machine_tool
