// Network presence as the device sees it.
//
// On the device, resolving the device's own host name gives the addresses of its live network
// interfaces, so a program learns whether it is online by looking for one that is not loopback.
// A Linux host usually maps its own name to 127.0.x.1 in /etc/hosts, so the plain resolver would
// always say "offline": the own name is answered from the interfaces instead.
#pragma once

#include <win/types.h>

#include <cstdint>
#include <vector>

namespace qor::net {

// IPv4 addresses (host byte order) that `hostName` stands for. The machine's own name (or an
// empty name) gives the addresses of the interfaces that are up, loopback included, in interface
// order; any other name goes through the resolver. Empty when nothing is known.
std::vector<uint32_t> ResolveHostAddresses(const char* hostName);

// Addresses of the device's own name: ResolveHostAddresses of gethostname().
std::vector<uint32_t> OwnHostAddresses();

// Whether one of the own name's addresses lies outside 127.0.0.0/8: what a program that checks
// its network presence often asks. While the interfaces have not changed since it was last
// answered, it costs no system call, no lock and no allocation.
bool OwnHostOnNetwork();

inline bool IsLoopbackAddress(uint32_t address) { return (address >> 24) == 127; }

}  // namespace qor::net
