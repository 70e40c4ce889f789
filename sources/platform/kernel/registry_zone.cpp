/*
 * Keeps the device's time zone as one REG_BINARY value under HKLM "\Time". Reading hands a zone
 * back only when the stored value has the struct's exact size and type and IsSoundZone accepts it.
 * Writing creates the key first if it is missing.
 */
#include "registry_zone.h"
#include "time_math.h"

#include <win/registry.h>

namespace qor::kernel {
namespace {

constexpr const WCHAR* kKey = u"\\Time";
constexpr const WCHAR* kValue = u"TimeZoneInformation";

}  // namespace

bool ReadRegistryZone(TIME_ZONE_INFORMATION* zone) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  TIME_ZONE_INFORMATION read{};
  DWORD type = 0, size = sizeof read;
  const LONG status = RegQueryValueExW(key, kValue, nullptr, &type, reinterpret_cast<BYTE*>(&read), &size);
  RegCloseKey(key);
  // The key is already closed here, so every return after opening it leaves none open; on any
  // rejection *zone keeps what the caller had.
  if (status != ERROR_SUCCESS || type != REG_BINARY || size != sizeof read || !IsSoundZone(read)) return false;
  *zone = read;
  return true;
}

bool WriteRegistryZone(const TIME_ZONE_INFORMATION& zone) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const LONG status = RegSetValueExW(key, kValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&zone), sizeof zone);
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

}  // namespace qor::kernel
