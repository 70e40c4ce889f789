// Reading a locale call's answer as a UTF-8 string, for readable expectations.
#pragma once

#include <windows.h>
#include <win/device_paths.h>

#include <string>

namespace qor::test {

inline std::string Utf8(const std::u16string& text) { return qor::device::ToUtf8(text); }

inline std::string LocaleText(LCID lcid, LCTYPE type) {
  WCHAR buffer[128] = {};
  int n = GetLocaleInfoW(lcid, type, buffer, 128);
  return n > 0 ? Utf8(buffer) : "<error " + std::to_string(GetLastError()) + ">";
}

constexpr LCID kEnglishUs = 0x0409;
constexpr LCID kGerman = 0x0407;
constexpr LCID kRussian = 0x0419;

}  // namespace qor::test
