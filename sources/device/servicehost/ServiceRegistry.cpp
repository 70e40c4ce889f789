/*
 * Reads every subkey of HKEY_LOCAL_MACHINE "Services" into a SERVICE_ENTRY and returns those
 * usable, sorted by Order. A subkey counts only when both its "Dll" and "Prefix" are non-empty
 * REG_SZ values; "Order" and "Context" are optional DWORDs with fallbacks. ReadText and ReadDword
 * turn any missing, failed or wrongly typed value into "absent" (false or the fallback), so one
 * bad subkey never stops the scan.
 */
#include "ServiceRegistry.h"

#include <win/registry.h>

#include <algorithm>

namespace {

constexpr DWORD kMaxName = 256;
constexpr DWORD kMaxText = 512;

bool ReadText(HKEY key, LPCWSTR name, std::u16string& out) {
  WCHAR buffer[kMaxText] = {};
  // One WCHAR is held back from the size, so the zero-filled buffer always ends terminated even
  // when the value fills it; trailing NULs are then dropped, and a value of only NULs counts as
  // missing.
  DWORD size = sizeof buffer - sizeof(WCHAR);
  DWORD type = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    return false;
  out.assign(buffer, size / sizeof(WCHAR));
  while (!out.empty() && out.back() == u'\0') out.pop_back();
  return !out.empty();
}

DWORD ReadDword(HKEY key, LPCWSTR name, DWORD fallback) {
  DWORD value = 0;
  DWORD size = sizeof value;
  DWORD type = 0;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD)
    return fallback;
  return value;
}

}  // namespace

std::vector<SERVICE_ENTRY> ReadRegisteredServices() {
  std::vector<SERVICE_ENTRY> entries;
  HKEY services = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Services", 0, KEY_READ, &services) != ERROR_SUCCESS) return entries;
  for (DWORD index = 0;; ++index) {
    WCHAR name[kMaxName];
    DWORD length = kMaxName;
    // The scan ends at the first index the enumeration refuses, normally past the last subkey.
    if (RegEnumKeyExW(services, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY key = nullptr;
    if (RegOpenKeyExW(services, name, 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
    SERVICE_ENTRY entry;
    entry.key.assign(name, length);
    if (ReadText(key, u"Dll", entry.dll) && ReadText(key, u"Prefix", entry.prefix)) {
      // Without an Order, the entry sorts after every numbered one; ties keep enumeration order
      // through the stable sort.
      entry.order = ReadDword(key, u"Order", 0xFFFFFFFF);
      entry.context = ReadDword(key, u"Context", 0);
      entries.push_back(entry);
    }
    RegCloseKey(key);
  }
  RegCloseKey(services);
  std::stable_sort(entries.begin(), entries.end(),
                   [](const SERVICE_ENTRY& a, const SERVICE_ENTRY& b) { return a.order < b.order; });
  return entries;
}
