/*
 * Reads a provider host from the shared HKLM settings key, trims it and falls back to a default.
 */
#include "providerframe/plugin_settings.h"

#include <win/registry.h>

#include <vector>

namespace qor::plugin {

CString ReadProviderHost(LPCWSTR name, LPCWSTR defaultHost) {
  CString host;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProviderSettingsKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
    DWORD type = 0;
    DWORD bytes = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS && type == REG_SZ &&
        bytes >= sizeof(WCHAR)) {
      // An extra zero WCHAR ends a value stored without its terminator; 10 bytes give 6 elements.
      std::vector<WCHAR> text(bytes / sizeof(WCHAR) + 1, 0);
      if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes) == ERROR_SUCCESS)
        host = text.data();
    }
    RegCloseKey(key);
  }
  // Spaces or bare slashes trim to empty and so give the default.
  host.Trim();
  host.TrimRight(u'/');
  if (host.IsEmpty()) host = defaultHost;
  return host;
}

}  // namespace qor::plugin
