// The device registry: keys and typed values shared by every process of a device.
//
// Key and value names compare without regard to case (Unicode case folding) and keep the case
// they were created with for enumeration; a leading '\' in a key path is ignored. Values keep
// their type and their bytes exactly as written. Every write is committed at once and seen by
// the other processes at once; RegFlushKey also makes it survive a power loss.
//
// Enumeration (RegEnumKeyEx, RegEnumValue) is by index in creation order, so indexes stay
// stable while the key is not changed; rewriting an existing value keeps its place.
#pragma once

#include <win/types.h>

#include <cstdint>

// ---- predefined keys -------------------------------------------------------------------------
#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u)))

// ---- value types -----------------------------------------------------------------------------
#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_DWORD_LITTLE_ENDIAN 4u
#define REG_DWORD_BIG_ENDIAN 5u
#define REG_LINK 6u
#define REG_MULTI_SZ 7u

// ---- access rights (accepted; the device does not enforce them) -----------------------------
#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_CREATE_LINK 0x0020u
#define KEY_READ 0x20019u
#define KEY_WRITE 0x20006u
#define KEY_EXECUTE KEY_READ
#define KEY_ALL_ACCESS 0xF003Fu

// ---- RegCreateKeyEx options and dispositions -------------------------------------------------
#define REG_OPTION_RESERVED 0x0000u
#define REG_OPTION_NON_VOLATILE 0x0000u
#define REG_OPTION_VOLATILE 0x0001u
#define REG_CREATED_NEW_KEY 1u
#define REG_OPENED_EXISTING_KEY 2u

// ---- functions (results are Win32 error codes, ERROR_SUCCESS on success) ---------------------
LONG RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                     REGSAM samDesired, LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                     LPDWORD lpdwDisposition);
LONG RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
LONG RegCloseKey(HKEY hKey);
LONG RegFlushKey(HKEY hKey);

// A null data buffer asks for the type and size only; a buffer smaller than the value gives
// ERROR_MORE_DATA with the size needed in *lpcbData.
LONG RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData);
LONG RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                    DWORD cbData);
LONG RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);
// Deletes the subkey with all its values and subkeys.
LONG RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);

// lpcchName: buffer size in characters on entry (room for the terminator), characters copied
// (without it) on return. ERROR_NO_MORE_ITEMS past the last entry.
LONG RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                   LPWSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime);
LONG RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                   LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
// Name lengths in characters without the terminator; value lengths in bytes.
LONG RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                      LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                      LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                      PFILETIME lpftLastWriteTime);

namespace qor::registry {
// A number that changes whenever the device's registry was written, by any process, since it was
// last taken: a program that must notice a change of some keys takes this stamp, then reads the
// keys, and reads them again only once the stamp moved. 0 when the registry cannot be read.
//
// It costs two reads of memory the device's processes share (a count every write moves once it
// is committed), and no database read. Where that count can't be trusted (it can't be had, or a
// write is under way) the database is asked instead. A commit the count never saw (a program
// that writes the database file without this layer) is found by a look at the database every
// 64th ask or first ask after a minute, whichever comes first. A process that moves to another
// device gets stamps of that device that differ from every stamp it had before.
uint64_t ChangeStamp();
}  // namespace qor::registry

#define RegCreateKeyEx RegCreateKeyExW
#define RegOpenKeyEx RegOpenKeyExW
#define RegQueryValueEx RegQueryValueExW
#define RegSetValueEx RegSetValueExW
#define RegDeleteValue RegDeleteValueW
#define RegDeleteKey RegDeleteKeyW
#define RegEnumKeyEx RegEnumKeyExW
#define RegEnumValue RegEnumValueW
#define RegQueryInfoKey RegQueryInfoKeyW
