/*
 * Wraps one Win32 registry key held in m_hKey. Open creates or opens it, and every typed read,
 * write and enumeration then goes through that handle; a failed open leaves it null, which later
 * calls pass to the API as it is. Writes, and a create that made a new key, set m_bDirty, and
 * Close reads that flag to decide whether to call RegFlushKey before closing. The destructor and a
 * reopen both go through Close. Key and value enumeration share m_dwEnumIndex, so mixing a key
 * walk with a value walk disturbs both.
 */
#include "registry/vo_registry.h"

#include "registry/pointer_checks.h"

#include <win/text.h>

CVORegistry::CVORegistry(HKEY root, LPCWSTR path, BOOL create, BOOL flushOnClose, REGSAM access) {
  Open(root, path, create, flushOnClose, access);
}

CVORegistry::~CVORegistry() { Close(); }

BOOL CVORegistry::Open(HKEY root, LPCWSTR path, BOOL create, BOOL flushOnClose, REGSAM access) {
  // Closing comes before the new flags are stored, so the old key is flushed under its own flush
  // setting.
  if (m_hKey) Close();
  m_bFlushOnClose = flushOnClose;
  m_bDirty = FALSE;
  m_dwEnumIndex = 0;
  m_dwSpare = 0;
  // A null path is passed to the API unchanged; only a non-null one is checked, and a bad one
  // fails before any key is opened.
  if (path && !IsValidString(path)) return FALSE;
  if (create) {
    if (RegCreateKeyExW(root, path, 0, nullptr, 0, access, nullptr, &m_hKey, &m_dwDisposition) != ERROR_SUCCESS) {
      m_hKey = nullptr;
      return FALSE;
    }
    // Only a newly created key counts as written, so opening an existing key this way flushes at
    // Close only after a later write.
    if (m_dwDisposition == REG_CREATED_NEW_KEY) m_bDirty = TRUE;
    return TRUE;
  }
  if (RegOpenKeyExW(root, path, 0, access, &m_hKey) != ERROR_SUCCESS) {
    m_hKey = nullptr;
    return FALSE;
  }
  return TRUE;
}

BOOL CVORegistry::Close() {
  if (m_hKey) {
    if (m_bFlushOnClose && m_bDirty) RegFlushKey(m_hKey);
    RegCloseKey(m_hKey);
  }
  m_hKey = nullptr;
  // Clearing the disposition makes GetDisposition report 0 once the key is closed.
  m_dwDisposition = 0;
  m_dwEnumIndex = 0;
  m_strSpare.Empty();
  return TRUE;
}

DWORD CVORegistry::GetDWORD(LPCWSTR name, DWORD defaultValue) {
  if (name && !IsValidString(name)) return defaultValue;
  DWORD value = 0;
  DWORD size = sizeof value;
  // The stored type is not checked: a value of at most four bytes fills the low bytes of the
  // zeroed DWORD, so a 2-byte binary value comes back in the low half.
  const LONG err = RegQueryValueExW(m_hKey, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
  if (err == ERROR_SUCCESS) return value;
  // Only a value that is missing or too large for a DWORD is replaced: a read that failed for
  // another reason (the database busy or damaged) must not overwrite what is stored.
  if (defaultValue != VOREG_NO_DEFAULT && (err == ERROR_FILE_NOT_FOUND || err == ERROR_MORE_DATA))
    RegSetValueExW(m_hKey, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&defaultValue), sizeof defaultValue);
  // For example, GetDWORD(name, 60) on a missing value stores 60 and returns it, while
  // VOREG_NO_DEFAULT returns 0xDEF0 and stores nothing. The write-back does not set m_bDirty, so
  // on its own it never causes a flush at Close.
  return defaultValue;
}

BOOL CVORegistry::QueryDWORD(LPCWSTR name, DWORD* value) {
  if ((name && !IsValidString(name)) || !IsValidMemory(value, sizeof *value, TRUE)) return FALSE;
  DWORD read = 0;
  DWORD size = sizeof read;
  if (RegQueryValueExW(m_hKey, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&read), &size) != ERROR_SUCCESS)
    return FALSE;
  *value = read;
  // *value is changed only on success.
  return TRUE;
}

BOOL CVORegistry::SetDWORD(LPCWSTR name, DWORD value) {
  // Unlike the reads, a null name is refused here, so the key's default value cannot be written
  // through this method.
  if (!IsValidString(name)) return FALSE;
  // The key is marked written before the call, so a failed write still counts for the flush at
  // Close.
  m_bDirty = TRUE;
  return RegSetValueExW(m_hKey, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
         ERROR_SUCCESS;
}

CString CVORegistry::GetString(LPCWSTR name, LPCWSTR defaultValue) {
  // A null or unreadable default gives an empty fallback and turns off the write-back.
  const bool hasDefault = IsValidString(defaultValue);
  const CString fallback = hasDefault ? CString(defaultValue) : CString();
  if (!IsValidString(name)) return fallback;

  DWORD type = 0;
  DWORD size = 0;
  LONG err = RegQueryValueExW(m_hKey, name, nullptr, &type, nullptr, &size);
  // Another process may rewrite the value between the size query and the read; a read that
  // finds it grown asks again rather than taking the value for missing.
  while (err == ERROR_SUCCESS && type == REG_SZ) {
    CString text;
    // One character more than the stored size covers a value stored without its terminator; for
    // example, 10 bytes give room for 6 characters and a 12-byte read.
    const int room = static_cast<int>(size / sizeof(WCHAR)) + 1;
    LPWSTR buffer = text.GetBufferSetLength(room);
    for (int i = 0; i <= room; ++i) buffer[i] = 0;
    DWORD read = static_cast<DWORD>(room) * sizeof(WCHAR);
    err = RegQueryValueExW(m_hKey, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &read);
    // ERROR_MORE_DATA leaves the needed size in read, and the loop tries again with a buffer of
    // that size.
    if (err == ERROR_MORE_DATA) {
      text.ReleaseBuffer(0);
      size = read;
      err = ERROR_SUCCESS;
      continue;
    }
    if (err != ERROR_SUCCESS) break;
    text.ReleaseBuffer();  // the text up to its first 0
    // A value whose type is no longer REG_SZ by the time of the read ends the loop with success
    // and yields the fallback.
    if (type == REG_SZ) return text;
  }
  if (err == ERROR_SUCCESS) return fallback;  // a value of another type is left as it is
  // Only a missing value is written back, and only when there is a default; any other error
  // returns the fallback without writing.
  if (err == ERROR_FILE_NOT_FOUND && hasDefault) SetString(name, defaultValue);
  return fallback;
}

BOOL CVORegistry::SetString(LPCWSTR name, LPCWSTR text) {
  if (!IsValidString(name) || !IsValidString(text)) return FALSE;
  m_bDirty = TRUE;
  // The byte count includes the terminator: "abc" is stored as 8 bytes.
  const DWORD bytes = static_cast<DWORD>((wcslen(text) + 1) * sizeof(WCHAR));
  return RegSetValueExW(m_hKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes) == ERROR_SUCCESS;
}

BOOL CVORegistry::GetBinary(LPCWSTR name, void* buffer, DWORD* size) {
  if ((name && !IsValidString(name)) || !IsValidMemory(size, sizeof *size, TRUE)) return FALSE;
  if (buffer && *size && !IsValidMemory(buffer, *size, TRUE)) return FALSE;
  DWORD type = 0;
  // Any stored type is returned as raw bytes.
  return RegQueryValueExW(m_hKey, name, nullptr, &type, static_cast<BYTE*>(buffer), size) == ERROR_SUCCESS;
}

BOOL CVORegistry::SetBinary(LPCWSTR name, const void* data, DWORD size) {
  // With size 0, data only needs to be non-null.
  if ((name && !IsValidString(name)) || !IsValidMemory(data, size)) return FALSE;
  m_bDirty = TRUE;
  return RegSetValueExW(m_hKey, name, 0, REG_BINARY, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

BOOL CVORegistry::EnumFirstKey(CString& name) {
  m_dwEnumIndex = 0;
  return EnumKeyAt(name);
}

BOOL CVORegistry::EnumNextKey(CString& name) {
  ++m_dwEnumIndex;
  return EnumKeyAt(name);
}

BOOL CVORegistry::EnumFirstValue(CString& name) {
  m_dwEnumIndex = 0;
  return EnumValueAt(name);
}

BOOL CVORegistry::EnumNextValue(CString& name) {
  ++m_dwEnumIndex;
  return EnumValueAt(name);
}

// A name longer than the buffer makes the call fail, which ends the walk at that index.
BOOL CVORegistry::EnumKeyAt(CString& name) {
  WCHAR buffer[MAX_PATH];
  DWORD cch = MAX_PATH;
  if (RegEnumKeyExW(m_hKey, m_dwEnumIndex, buffer, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
    name.Empty();
    return FALSE;
  }
  name = CString(buffer, static_cast<int>(cch));
  return TRUE;
}

BOOL CVORegistry::EnumValueAt(CString& name) {
  WCHAR buffer[MAX_PATH];
  DWORD cch = MAX_PATH;
  if (RegEnumValueW(m_hKey, m_dwEnumIndex, buffer, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    return FALSE;  // the name keeps what it held
  name = CString(buffer, static_cast<int>(cch));
  return TRUE;
}
