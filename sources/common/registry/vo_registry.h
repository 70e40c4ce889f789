// One open registry key with typed reads that supply defaults, typed writes that mark the key
// written, flushing on close, and enumeration of its subkeys and values.
//
// A missing setting read with a default is stored with that default, so after the first read
// the registry holds every setting a program uses. The default 0xDEF0 of GetDWORD is the
// exception: it asks whether a DWORD exists and writes nothing.
//
// One object is used by one thread. Processes that rewrite shared keys keep each other out
// with CMutexLock.
#pragma once

#include <win/cstring.h>
#include <win/registry.h>
#include <win/types.h>

// The GetDWORD default that is returned as it stands and never written back.
#define VOREG_NO_DEFAULT 0xDEF0u

class CVORegistry {
 public:
  // Opens (or with create, creates) the key at once; test GetKey() to learn whether it opened.
  CVORegistry(HKEY root, LPCWSTR path, BOOL create = FALSE, BOOL flushOnClose = TRUE,
              REGSAM access = KEY_ALL_ACCESS);
  virtual ~CVORegistry();
  CVORegistry(const CVORegistry&) = delete;
  CVORegistry& operator=(const CVORegistry&) = delete;

  BOOL Open(HKEY root, LPCWSTR path, BOOL create, BOOL flushOnClose, REGSAM access = KEY_ALL_ACCESS);
  // Flushes when the key was written and flush-on-close is set, then closes. Always 1.
  BOOL Close();

  HKEY GetKey() const { return m_hKey; }
  operator HKEY() const { return m_hKey; }
  // REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY after a create; 0 otherwise.
  DWORD GetDisposition() const { return m_dwDisposition; }
  BOOL IsDirty() const { return m_bDirty; }

  DWORD GetDWORD(LPCWSTR name, DWORD defaultValue);
  BOOL QueryDWORD(LPCWSTR name, DWORD* value);
  BOOL SetDWORD(LPCWSTR name, DWORD value);

  CString GetString(LPCWSTR name, LPCWSTR defaultValue);
  BOOL SetString(LPCWSTR name, LPCWSTR text);

  // A null buffer asks for the size only; *size is the buffer's size on entry and the value's
  // on return.
  BOOL GetBinary(LPCWSTR name, void* buffer, DWORD* size);
  BOOL SetBinary(LPCWSTR name, const void* data, DWORD size);

  // Names of at most MAX_PATH characters; 0 at the end (keys: with the name emptied).
  BOOL EnumFirstKey(CString& name);
  BOOL EnumNextKey(CString& name);
  BOOL EnumFirstValue(CString& name);
  BOOL EnumNextValue(CString& name);

 private:
  BOOL EnumKeyAt(CString& name);
  BOOL EnumValueAt(CString& name);

  HKEY m_hKey = nullptr;
  DWORD m_dwDisposition = 0;
  DWORD m_dwEnumIndex = 0;
  CString m_strSpare;
  BOOL m_bFlushOnClose = TRUE;
  BOOL m_bDirty = FALSE;
  DWORD m_dwSpare = 0;
};
