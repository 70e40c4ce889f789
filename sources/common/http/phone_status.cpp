/*
 * Reads the phone status word from the registry, or 0 when it cannot.
 */
#include "http/phone_status.h"

#include <win/registry.h>

namespace qor::http {

DWORD ReadPhoneStatus() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"\\System\\State\\Phone", 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  DWORD value = 0, type = 0, size = sizeof(value);
  LONG rc = RegQueryValueExW(key, u"Status", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
  // Closed before the result is checked, so every path after opening releases the key.
  RegCloseKey(key);
  return rc == ERROR_SUCCESS && type == REG_DWORD ? value : 0;
}

}  // namespace qor::http
