#pragma once
// The machine's own network address, as the installer offers it for the servers.
#include <string>

namespace platform {

// The first IPv4 address of an interface that is up and not the loopback, in dotted form;
// "127.0.0.1" when there is none.
std::string LocalIP();

}  // namespace platform
