/*
 * Rewrites the stored requests under the Requests key. MigrateRequestFiles turns each request's
 * `file` value into a `source` id through the caller's map of lower-cased paths, and
 * MoveRequestsToSource points requests from one source id at another. Both open the key, creating
 * it when absent, and take the list of subkey names before changing anything. They then open each
 * request with full access and pass over any that fails to open.
 */
#include "install/RequestMigration.h"

#include <windows.h>

#include "servicestore/store_keys.h"

#include <vector>

namespace qor::ambrel {

namespace {

constexpr DWORD kMaxKeyName = 256;
constexpr DWORD kMaxPathChars = 1024;

// The names of the subkeys of Requests, read before any of them changes.
std::vector<std::u16string> RequestKeys(HKEY requests) {
  std::vector<std::u16string> names;
  for (DWORD index = 0;; ++index) {
    WCHAR name[kMaxKeyName];
    // The call overwrites `length` with the name's length, so it is reset to the buffer size
    // before each call.
    DWORD length = kMaxKeyName;
    if (RegEnumKeyExW(requests, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  return names;
}

// On a device with no requests yet this yields an empty key, and the loops run zero times; null
// only when creation fails.
HKEY OpenRequests() {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRequestsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) !=
      ERROR_SUCCESS)
    return nullptr;
  return key;
}

void WriteSource(HKEY request, DWORD id) {
  RegSetValueExW(request, u"source", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&id), sizeof id);
}

}  // namespace

// Lower-cases one UTF-16 unit at a time, and a null text gives an empty string.
std::u16string LowerCased(LPCWSTR text) {
  std::u16string out = text ? text : u"";
  for (char16_t& c : out) c = towlower(c);
  return out;
}

void MigrateRequestFiles(const CSourceFileIds& sourceIds) {
  HKEY requests = OpenRequests();
  if (requests == nullptr) return;
  for (const std::u16string& name : RequestKeys(requests)) {
    HKEY request = nullptr;
    if (RegOpenKeyExW(requests, name.c_str(), 0, KEY_ALL_ACCESS, &request) != ERROR_SUCCESS) continue;
    WCHAR file[kMaxPathChars] = {};
    // One character is held back so the zero-filled buffer stays terminated even when the stored
    // string lacks its own terminator: 1024 characters give 2046 bytes.
    DWORD size = sizeof file - sizeof(WCHAR);
    DWORD type = 0;
    if (RegQueryValueExW(request, u"file", nullptr, &type, reinterpret_cast<BYTE*>(file), &size) == ERROR_SUCCESS) {
      if (type == REG_SZ) {
        // Matching ignores case because the map's keys are lower-cased the same way.
        auto found = sourceIds.find(LowerCased(file));
        if (found != sourceIds.end()) WriteSource(request, static_cast<DWORD>(found->second));
      }
      // `file` is removed whether or not a source matched and whatever its type, so an unknown
      // path just gets no new `source`.
      RegDeleteValueW(request, u"file");
    } else if (size > sizeof file - sizeof(WCHAR)) {
      // A path longer than any source's can name no source; it goes all the same.
      RegDeleteValueW(request, u"file");
    }
    RegCloseKey(request);
  }
  RegCloseKey(requests);
}

void MoveRequestsToSource(DWORD from, DWORD to) {
  HKEY requests = OpenRequests();
  if (requests == nullptr) return;
  for (const std::u16string& name : RequestKeys(requests)) {
    HKEY request = nullptr;
    if (RegOpenKeyExW(requests, name.c_str(), 0, KEY_ALL_ACCESS, &request) != ERROR_SUCCESS) continue;
    DWORD source = 0;
    DWORD size = sizeof source;
    DWORD type = 0;
    // Only a REG_DWORD equal to `from` is rewritten; a missing or differently typed value stays as
    // it is.
    if (RegQueryValueExW(request, u"source", nullptr, &type, reinterpret_cast<BYTE*>(&source), &size) ==
            ERROR_SUCCESS &&
        type == REG_DWORD && source == from)
      WriteSource(request, to);
    RegCloseKey(request);
  }
  RegCloseKey(requests);
}

}  // namespace qor::ambrel
