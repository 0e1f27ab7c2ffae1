#include "common/qmconfig.h"

#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "platform/paths.h"

std::string QmConfigLine(const std::string& user, const std::string& password) {
    return "localhost realmedia " + user + " " + password;
}

platform::Error WriteQmConfig(const std::string& file, const std::string& user,
                              const std::string& password, const std::vector<std::string>& within) {
    // The line holds the database password. The streaming server reads the copy in its working
    // folder, so that copy keeps its group's read bit; the system folder's copy is read by no
    // program and stays the owner's alone.
    std::error_code ec;
    const bool systemCopy =
        std::filesystem::equivalent(platform::HostPath(file).parent_path(),
                                    platform::HostPath(platform::SystemDirectory()), ec);
    return platform::WriteTextFile(
        file, QmConfigLine(user, password), true,
        systemCopy ? platform::FileAccess::OwnerOnly : platform::FileAccess::OwnerAndGroup, within);
}
