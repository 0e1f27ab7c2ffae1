#pragma once
// Where the current machine lies: $ORVANE_PREFIX, read afresh on every call, else a folder in
// the user's home. Apart from machine.h so that the registry can find its hives without
// depending on the machine, which itself writes registry values when it is made.
#include <filesystem>

namespace platform {

// The current prefix folder (absolute), whether or not it is a machine.
std::filesystem::path PrefixDir();

}  // namespace platform
