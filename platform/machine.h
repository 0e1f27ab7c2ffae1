#pragma once
// The machine prefix: one folder that models a Windows machine (drive table, registry hives,
// service map). It is $ORVANE_PREFIX, read afresh on every call, else a folder in the user's
// home. A machine is made only when asked (CreateMachine: `machine create`, the tests' fixtures);
// a prefix that is not a machine has no drives (relative and host paths still work) and no
// registry keys, and nothing is created there.
#include <filesystem>
#include <map>
#include <string>

#include "platform/error.h"
#include "platform/prefix.h"

namespace platform {

// What machine.ini says, with the drive folders made absolute.
struct Machine {
    std::filesystem::path prefix;
    std::map<char, std::filesystem::path> drives;  // lower-case letter -> host folder
    std::string user;                              // the Windows user's name
    std::string windowsDir;                        // "C:\Windows"
};

// True when `prefix` is a machine: it holds its machine.ini.
bool IsMachine(const std::filesystem::path& prefix);

// The current machine. Cheap: machine.ini is parsed again only when it has changed.
Machine CurrentMachine();

// Makes `prefix` a machine: drive C with Windows\System32 (holding net.exe), Program Files and
// the user's Start Menu\Programs, drive Z for "/", and the registry values of the user's shell
// folders. What already exists is kept, so calling it on a machine repairs it.
Error CreateMachine(const std::filesystem::path& prefix);

// Maps drive `letter` of the current machine to `hostFolder` (absolute, or relative to the
// prefix). A folder that does not exist makes a drive that is not ready. Error 76 when there is
// no current machine, as for MapService.
Error MapDrive(char letter, const std::string& hostFolder);

// Makes `net start|stop name` run `hostCommand` followed by "start" or "stop" on the host.
Error MapService(const std::string& name, const std::string& hostCommand);

// The host command that `name` is mapped to, or empty. Service names ignore case.
std::string ServiceCommand(const std::string& name);

// Where `net` records its calls, one line each.
std::filesystem::path NetLogPath();

}  // namespace platform
