// The outside services' hosts are device settings, so a device (or a test) can send a plug-in's
// requests elsewhere.
#pragma once

#include <win/cstring.h>

namespace qor::plugin {

// HKLM key of the provider plug-ins' settings.
inline constexpr LPCWSTR kProviderSettingsKey = u"Software\\Qor Software House\\Shared\\Weather\\Providers";

// The REG_SZ value `name` of that key ("scheme://host[:port]", no trailing '/'), or
// `defaultHost` when it is missing, empty or of another type.
CString ReadProviderHost(LPCWSTR name, LPCWSTR defaultHost);

}  // namespace qor::plugin
