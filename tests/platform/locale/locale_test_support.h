// Reading a locale call's answer as a UTF-8 string, for readable expectations.
#pragma once

#include <windows.h>

#include <string>

namespace qor::test {

inline std::string Utf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

inline std::string LocaleText(LCID lcid, LCTYPE type) {
  WCHAR buffer[128] = {};
  int n = GetLocaleInfoW(lcid, type, buffer, 128);
  return n > 0 ? Utf8(buffer) : "<error " + std::to_string(GetLastError()) + ">";
}

constexpr LCID kEnglishUs = 0x0409;
constexpr LCID kGerman = 0x0407;
constexpr LCID kRussian = 0x0419;

}  // namespace qor::test
