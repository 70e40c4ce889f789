/*
 * Keeps one yes/no connection answer and the tick count it was given at, as two DWORD values under
 * one HKLM key. RememberConnectionAnswer writes both values. GetRememberedConnectionAnswer returns
 * the answer only while it is at most five minutes old and is 0 or 1.
 */
#include "http/connection_answer.h"

#include <win/kernel.h>
#include <win/registry.h>

namespace {

constexpr LPCWSTR kKey = u"\\Software\\Qor Software House\\Shared\\Weather";
constexpr DWORD kValidMs = 300000;

DWORD ReadDword(HKEY key, LPCWSTR name, DWORD fallback) {
  DWORD value = 0, type = 0, size = sizeof(value);
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof(value))
    return fallback;
  return value;
}

}  // namespace

BOOL GetRememberedConnectionAnswer(DWORD* answer) {
  if (!answer) return FALSE;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return FALSE;
  // A missing or non-DWORD answer reads as 2, which the check below refuses.
  DWORD remembered = ReadDword(key, u"ConnAnswer", 2);
  DWORD when = ReadDword(key, u"ConnTime", 0);
  RegCloseKey(key);
  // Unsigned difference: an answer from "the future" (a tick count that wrapped or a clock
  // moved back) gives a huge age and is not taken.
  DWORD age = GetTickCount() - when;
  if (age > kValidMs || remembered > 1) return FALSE;
  *answer = remembered;
  return TRUE;
}

BOOL RememberConnectionAnswer(DWORD answer) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) !=
      ERROR_SUCCESS)
    return FALSE;
  DWORD now = GetTickCount();
  // The answer is written first; if the time write fails the result is FALSE, though the answer
  // may already be stored.
  BOOL ok = RegSetValueExW(key, u"ConnAnswer", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&answer), sizeof(answer)) ==
                ERROR_SUCCESS &&
            RegSetValueExW(key, u"ConnTime", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&now), sizeof(now)) ==
                ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}
