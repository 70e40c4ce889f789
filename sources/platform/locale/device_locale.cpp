// Which locale the device runs in: a registry setting shared by every process of the device.
#include "locale_internal.h"

#include <win/kernel.h>
#include <win/registry.h>

#include <unicode/uloc.h>

#include <cstring>

namespace qor::locale {
namespace {

constexpr const WCHAR* kKey = u"\\nls";
constexpr const WCHAR* kValue = u"DefaultLCID";

}  // namespace

// Reads the DefaultLCID value under \nls of HKEY_LOCAL_MACHINE. A missing key, another type or
// size, or a value of zero falls back to kDefaultLcid.
LCID DeviceLcid() {
  HKEY key = nullptr;
  DWORD value = 0, size = sizeof value, type = 0;
  LCID lcid = kDefaultLcid;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, 0, &key) == ERROR_SUCCESS) {
    if (RegQueryValueExW(key, kValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof value && value != 0)
      lcid = value;
    RegCloseKey(key);
  }
  return lcid;
}

LCID Resolve(LCID lcid) {
  LANGID lang = LANGIDFROMLCID(lcid);
  // The user, system and neutral defaults, and the neutral language with sublanguage default or 2,
  // all stand for the device's locale.
  if (lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT || lcid == LOCALE_NEUTRAL ||
      lang == MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT) || lang == MAKELANGID(LANG_NEUTRAL, 2))
    return DeviceLcid();
  return lcid;
}

bool IcuLocaleFor(LCID lcid, icu::Locale* out) {
  char name[ULOC_FULLNAME_CAPACITY] = {};
  UErrorCode status = U_ZERO_ERROR;
  // Only the language id is mapped, so the sort-id part of the LCID plays no part.
  int32_t length = uloc_getLocaleForLCID(LANGIDFROMLCID(lcid), name, sizeof name, &status);
  if (U_FAILURE(status) || length <= 0) return false;
  *out = icu::Locale(name);
  // A name that ICU turns into a bogus locale counts as a failure.
  return !out->isBogus();
}

std::u16string FromIcu(const icu::UnicodeString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.getBuffer()), static_cast<size_t>(text.length()));
}

int HandOut(const std::u16string& value, LPWSTR buffer, int size) {
  int needed = static_cast<int>(value.size()) + 1;
  // A size of 0 asks for the length only: the count, terminator included, is returned and nothing
  // is written.
  if (size == 0) return needed;
  if (!buffer || size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // The copy includes the terminating zero that c_str() supplies.
  std::memcpy(buffer, value.c_str(), static_cast<size_t>(needed) * sizeof(WCHAR));
  return needed;
}

bool SetDeviceLocale(LCID lcid) {
  icu::Locale probe;
  // Only an LCID that ICU maps to a locale is stored, and the key is created when missing.
  if (!IcuLocaleFor(lcid, &probe)) return false;
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, 0, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  DWORD value = lcid;
  bool ok = RegSetValueExW(key, kValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

}  // namespace qor::locale

using namespace qor::locale;

// User and system settings are not kept apart: each one comes from the single device value.
LCID GetUserDefaultLCID() { return DeviceLcid(); }
LCID GetSystemDefaultLCID() { return DeviceLcid(); }
LANGID GetUserDefaultLangID() { return LANGIDFROMLCID(DeviceLcid()); }
LANGID GetSystemDefaultLangID() { return LANGIDFROMLCID(DeviceLcid()); }
LANGID GetUserDefaultUILanguage() { return LANGIDFROMLCID(DeviceLcid()); }
LANGID GetSystemDefaultUILanguage() { return LANGIDFROMLCID(DeviceLcid()); }
