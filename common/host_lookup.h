#pragma once
// A host name looked up within a time limit. The system's own lookup blocks for as long as its
// name servers take (seconds for each one that does not answer), which no caller with a deadline
// can afford.
#include <chrono>
#include <string>
#include <vector>

namespace sql {

// True when `host` is an address written out (IPv4 or IPv6), which needs no lookup.
bool IsNumericHost(const std::string& host);

// The numeric addresses of `name` for a TCP connection, in the order the system gives them, each
// once. Empty when the name has no address or the lookup has not ended within `limit`; a lookup
// given up on ends on its own thread and frees what it found.
std::vector<std::string> LookUpHost(const std::string& name, std::chrono::milliseconds limit);

}  // namespace sql
