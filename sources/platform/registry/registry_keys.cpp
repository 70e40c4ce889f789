// Key functions of the registry: create, open, close, delete, enumerate, describe, flush.
#include "registry_session.h"

#include <win/registry.h>

#include <string_view>

using qor::registry::KeyId;
using qor::registry::NameView;
using qor::registry::KeyInfo;
using qor::registry::RegistrySession;
using qor::registry::SplitKeyPath;

// Only component lengths are checked up front, before the registry lock is taken, so an over-long
// name fails without opening the database. An empty subkey path reopens the base key itself and
// reports REG_OPENED_EXISTING_KEY.
LONG RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD /*Reserved*/, LPWSTR /*lpClass*/, DWORD /*dwOptions*/,
                     REGSAM /*samDesired*/, LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, PHKEY phkResult,
                     LPDWORD lpdwDisposition) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  const auto path = SplitKeyPath(NameView(lpSubKey));
  for (const auto& part : path)
    if (part.name.size() > qor::registry::kMaxKeyNameLength) return ERROR_INVALID_PARAMETER;
  // Each call makes its own session, which holds the process's registry lock until the call
  // returns and so serialises the handle table and the store.
  RegistrySession session;
  KeyId base = 0, key = 0;
  // KeyOf returns the database's open failure if there was one. Otherwise it resolves a predefined
  // root or a handle from the table, and anything else gives ERROR_INVALID_HANDLE.
  LONG err = session.KeyOf(hKey, &base);
  if (err != ERROR_SUCCESS) return err;
  bool created = false;
  // CreatePath first looks the key up without a write lock. Only when that finds nothing does it
  // insert the missing components in one immediate transaction, and `created` is set only when the
  // last component was inserted.
  err = session.Store().CreatePath(base, path, &key, &created);
  if (err != ERROR_SUCCESS) return err;
  *phkResult = session.NewHandle(key);
  if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

LONG RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD /*ulOptions*/, REGSAM /*samDesired*/, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  RegistrySession session;
  KeyId base = 0, key = 0;
  LONG err = session.KeyOf(hKey, &base);
  if (err != ERROR_SUCCESS) return err;
  // A missing first component is told apart: ERROR_KEY_DELETED when the base key itself is gone,
  // ERROR_FILE_NOT_FOUND when only the child is missing.
  err = session.Store().OpenPath(base, SplitKeyPath(NameView(lpSubKey)), &key);
  if (err != ERROR_SUCCESS) return err;
  *phkResult = session.NewHandle(key);
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY hKey) {
  RegistrySession session;  // closing needs no database, so a failed open does not matter here
  // Closing a predefined root succeeds and changes nothing. A handle not in the table, including
  // one opened before the device root changed, gives ERROR_INVALID_HANDLE.
  return session.CloseHandle(hKey);
}

LONG RegFlushKey(HKEY hKey) {
  RegistrySession session;
  KeyId key = 0;
  LONG err = session.KeyOf(hKey, &key);
  if (err != ERROR_SUCCESS) return err;
  // The handle is only validated: the flush checkpoints the whole database, not just this key.
  return session.Store().Flush();
}

uint64_t qor::registry::ChangeStamp() {
  RegistrySession session;
  uint64_t stamp = 0;
  // 0 also stands for "no stamp" when the database cannot be opened.
  if (session.Status() != ERROR_SUCCESS || session.Store().ChangeStamp(&stamp) != ERROR_SUCCESS) return 0;
  return stamp;
}

LONG RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
  const auto path = SplitKeyPath(NameView(lpSubKey));
  // Without a subkey the call would name the key itself (or a whole root): refused.
  if (path.empty()) return ERROR_INVALID_PARAMETER;
  RegistrySession session;
  KeyId base = 0;
  LONG err = session.KeyOf(hKey, &base);
  if (err != ERROR_SUCCESS) return err;
  // Values and then keys of the whole subtree are deleted inside one write transaction, so a
  // failure rolls back both.
  return session.Store().DeleteTree(base, path);
}

LONG RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD /*lpReserved*/,
                   LPWSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
  if (!lpName || !lpcchName) return ERROR_INVALID_PARAMETER;
  RegistrySession session;
  KeyId key = 0;
  LONG err = session.KeyOf(hKey, &key);
  if (err != ERROR_SUCCESS) return err;
  // Subkeys are ordered by id, so an index follows creation order. Past the end gives
  // ERROR_NO_MORE_ITEMS, or ERROR_KEY_DELETED when the key is gone.
  err = session.Store().EnumKey(key, dwIndex, lpName, lpcchName);
  if (err != ERROR_SUCCESS) return err;
  // Keys carry no class and no write time on this device.
  if (lpClass && lpcchClass && *lpcchClass) lpClass[0] = 0;
  if (lpcchClass) *lpcchClass = 0;
  if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{0, 0};
  return ERROR_SUCCESS;
}

LONG RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD /*lpReserved*/, LPDWORD lpcSubKeys,
                      LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                      LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                      PFILETIME lpftLastWriteTime) {
  RegistrySession session;
  KeyId key = 0;
  LONG err = session.KeyOf(hKey, &key);
  if (err != ERROR_SUCCESS) return err;
  KeyInfo info;
  // Both counts come from one snapshot. The name maxima are in characters (UTF-16 bytes halved),
  // and maxValueLen is in bytes.
  err = session.Store().QueryInfo(key, &info);
  if (err != ERROR_SUCCESS) return err;
  if (lpClass && lpcchClass && *lpcchClass) lpClass[0] = 0;
  if (lpcchClass) *lpcchClass = 0;
  if (lpcSubKeys) *lpcSubKeys = info.subKeys;
  if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = info.maxSubKeyLen;
  if (lpcbMaxClassLen) *lpcbMaxClassLen = 0;
  if (lpcValues) *lpcValues = info.values;
  if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = info.maxValueNameLen;
  if (lpcbMaxValueLen) *lpcbMaxValueLen = info.maxValueLen;
  if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
  if (lpftLastWriteTime) *lpftLastWriteTime = FILETIME{0, 0};
  return ERROR_SUCCESS;
}
