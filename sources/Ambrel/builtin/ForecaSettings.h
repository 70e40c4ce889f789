// Where the built-in provider fetches from. The mirror hosts are a device setting so that a
// device (or a test) can point the provider at other servers.
#pragma once

#include <win/cstring.h>
#include <win/types.h>

#include <vector>

namespace qor::ambrel {

// HKLM value (REG_MULTI_SZ) below the service's settings key: one mirror host per string, each
// "host", "host:port" or "host:port/path-prefix".
inline constexpr LPCWSTR kForecaServersValue = u"ForecaServers";

// The fetch path that every mirror serves; %s is the location code.
inline constexpr LPCWSTR kForecaMirrorPath = u"/weather/foreca_index.php?id=%s";

inline constexpr DWORD kForecaFetchTimeoutMs = 60000;

// The mirror URL formats: "http://" + host + kForecaMirrorPath, from the setting when it holds
// at least one host, else the four default mirrors, in their fixed order.
std::vector<CString> LoadForecaMirrors();

}  // namespace qor::ambrel
