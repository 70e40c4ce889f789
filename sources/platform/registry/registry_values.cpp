// Value functions of the registry: query, set, delete, enumerate.
#include "registry_session.h"

#include <win/registry.h>

#include <string>
#include <string_view>

using qor::registry::FoldName;
using qor::registry::KeyId;
using qor::registry::NameView;
using qor::registry::RegistrySession;

// Query path: the value is looked up by the folded form of its name, in the key that the session
// resolves from hKey, and the store fills the caller's buffers.
LONG RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD /*lpReserved*/, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData) {
  // A data buffer with no size is refused before any lookup; a null lpData is allowed and asks for
  // the type or size only.
  if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
  const std::u16string fold = FoldName(NameView(lpValueName));
  RegistrySession session;
  KeyId key = 0;
  // An error from KeyOf is returned unchanged, and nothing is read or written.
  LONG err = session.KeyOf(hKey, &key);
  if (err != ERROR_SUCCESS) return err;
  return session.Store().QueryValue(key, fold, lpType, lpData, lpcbData);
}

LONG RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD /*Reserved*/, DWORD dwType, const BYTE* lpData,
                    DWORD cbData) {
  // A null lpData is accepted only when cbData is zero, which stores an empty value.
  if (!lpData && cbData) return ERROR_INVALID_PARAMETER;
  const std::u16string_view name = NameView(lpValueName);
  // The length limit applies to the name as given, before folding.
  if (name.size() > qor::registry::kMaxValueNameLength) return ERROR_INVALID_PARAMETER;
  const std::u16string fold = FoldName(name);
  RegistrySession session;
  KeyId key = 0;
  LONG err = session.KeyOf(hKey, &key);
  if (err != ERROR_SUCCESS) return err;
  // SetValue receives both the name as given and its folded form.
  return session.Store().SetValue(key, name, fold, dwType, lpData, cbData);
}

LONG RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
  const std::u16string fold = FoldName(NameView(lpValueName));
  RegistrySession session;
  KeyId key = 0;
  LONG err = session.KeyOf(hKey, &key);
  if (err != ERROR_SUCCESS) return err;
  return session.Store().DeleteValue(key, fold);
}

LONG RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD /*lpReserved*/,
                   LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  // Unlike a query, enumeration needs a name buffer and its length; the data buffer stays
  // optional.
  if (!lpValueName || !lpcchValueName || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
  RegistrySession session;
  KeyId key = 0;
  LONG err = session.KeyOf(hKey, &key);
  if (err != ERROR_SUCCESS) return err;
  // dwIndex selects the value by its position within the key.
  return session.Store().EnumValue(key, dwIndex, lpValueName, lpcchValueName, lpType, lpData, lpcbData);
}
