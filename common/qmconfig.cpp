#include "common/qmconfig.h"

#include "platform/files.h"

std::string QmConfigLine(const std::string& user, const std::string& password) {
    return "localhost realmedia " + user + " " + password;
}

platform::Error WriteQmConfig(const std::string& file, const std::string& user,
                              const std::string& password) {
    return platform::WriteTextFile(file, QmConfigLine(user, password));
}
