// Conversions between UTF-16 and the device's 8-bit code pages: Windows-1252 (the ANSI code
// page) and UTF-8.
#include <win/text.h>

#include "text_internal.h"

#include <cstring>
#include <string>

namespace qor::text {
namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five bytes the code page leaves undefined.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
};

// True only for the bytes whose table entry is 0. AnsiToWideChar and WideCharToAnsi carry these
// bytes through as the same value in both directions.
bool IsUndefinedAnsi(unsigned char byte) { return byte >= 0x80 && byte <= 0x9F && kHighControls[byte - 0x80] == 0; }

// A letter followed by a combining accent, and the precomposed letter Windows-1252 has for it.
struct Composition {
  char16_t base, mark, composed;
};
// Compose searches this table linearly. A base and mark pair missing from it is not composed, and
// the composed value is turned into a byte later by WideCharToAnsi.
constexpr Composition kCompositions[] = {
    {u'A', 0x300, 0xC0}, {u'A', 0x301, 0xC1}, {u'A', 0x302, 0xC2}, {u'A', 0x303, 0xC3}, {u'A', 0x308, 0xC4},
    {u'A', 0x30A, 0xC5}, {u'C', 0x327, 0xC7}, {u'E', 0x300, 0xC8}, {u'E', 0x301, 0xC9}, {u'E', 0x302, 0xCA},
    {u'E', 0x308, 0xCB}, {u'I', 0x300, 0xCC}, {u'I', 0x301, 0xCD}, {u'I', 0x302, 0xCE}, {u'I', 0x308, 0xCF},
    {u'N', 0x303, 0xD1}, {u'O', 0x300, 0xD2}, {u'O', 0x301, 0xD3}, {u'O', 0x302, 0xD4}, {u'O', 0x303, 0xD5},
    {u'O', 0x308, 0xD6}, {u'U', 0x300, 0xD9}, {u'U', 0x301, 0xDA}, {u'U', 0x302, 0xDB}, {u'U', 0x308, 0xDC},
    {u'Y', 0x301, 0xDD}, {u'a', 0x300, 0xE0}, {u'a', 0x301, 0xE1}, {u'a', 0x302, 0xE2}, {u'a', 0x303, 0xE3},
    {u'a', 0x308, 0xE4}, {u'a', 0x30A, 0xE5}, {u'c', 0x327, 0xE7}, {u'e', 0x300, 0xE8}, {u'e', 0x301, 0xE9},
    {u'e', 0x302, 0xEA}, {u'e', 0x308, 0xEB}, {u'i', 0x300, 0xEC}, {u'i', 0x301, 0xED}, {u'i', 0x302, 0xEE},
    {u'i', 0x308, 0xEF}, {u'n', 0x303, 0xF1}, {u'o', 0x300, 0xF2}, {u'o', 0x301, 0xF3}, {u'o', 0x302, 0xF4},
    {u'o', 0x303, 0xF5}, {u'o', 0x308, 0xF6}, {u'u', 0x300, 0xF9}, {u'u', 0x301, 0xFA}, {u'u', 0x302, 0xFB},
    {u'u', 0x308, 0xFC}, {u'y', 0x301, 0xFD}, {u'y', 0x308, 0xFF}, {u'S', 0x30C, 0x160}, {u's', 0x30C, 0x161},
    {u'Z', 0x30C, 0x17D}, {u'z', 0x30C, 0x17E}, {u'Y', 0x308, 0x178},
};

// Only this range counts as a mark, so marks outside it are neither composed nor discarded by
// EncodeAnsi.
bool IsCombiningMark(char16_t c) { return c >= 0x300 && c <= 0x36F; }

// Returns 0 when no entry matches, and callers read 0 as no composition.
char16_t Compose(char16_t base, char16_t mark) {
  for (const Composition& c : kCompositions)
    if (c.base == base && c.mark == mark) return c.composed;
  return 0;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// ---- UTF-8 -----------------------------------------------------------------------------------

// Decodes UTF-8; false at the first invalid sequence when strict, else U+FFFD for each maximal
// invalid subsequence.
bool DecodeUtf8(const unsigned char* s, size_t n, bool strict, std::u16string& out) {
  size_t i = 0;
  while (i < n) {
    unsigned char b0 = s[i];
    if (b0 < 0x80) {
      out += static_cast<char16_t>(b0);
      ++i;
      continue;
    }
    int need;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    char32_t cp;
    // Leads 0xC0 and 0xC1 fall through to the error branch, since they could only start overlong
    // two-byte forms. The payload bits of the lead seed cp.
    if (b0 >= 0xC2 && b0 <= 0xDF) need = 1, cp = b0 & 0x1F;
    else if (b0 >= 0xE0 && b0 <= 0xEF) {
      need = 2, cp = b0 & 0x0F;
      if (b0 == 0xE0) lo = 0xA0;  // no overlong forms
      if (b0 == 0xED) hi = 0x9F;  // no encoded surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      need = 3, cp = b0 & 0x07;
      if (b0 == 0xF0) lo = 0x90;
      if (b0 == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
      // Stray continuation bytes and leads of 0xF5 and above end up here, and each one gives a
      // single U+FFFD.
      if (strict) return false;
      out += u'\uFFFD';
      ++i;
      continue;
    }
    size_t k = 1;
    // Only the first continuation byte uses the narrowed lo..hi range; later bytes just need
    // 0x80..0xBF. For C3 A9, cp starts at 0x03 and becomes (0x03 << 6) | 0x29 = 0xE9.
    for (; k <= static_cast<size_t>(need) && i + k < n; ++k) {
      unsigned char b = s[i + k];
      unsigned char bl = k == 1 ? lo : 0x80, bh = k == 1 ? hi : 0xBF;
      if (b < bl || b > bh) break;
      cp = (cp << 6) | (b & 0x3F);
    }
    // Input that ends early or breaks leaves k at most need. E2 82 at the end gives one U+FFFD for
    // both bytes. E2 41 breaks at k = 1, so only E2 is replaced, and 0x41 is decoded next as 'A'.
    if (k <= static_cast<size_t>(need)) {  // truncated or broken: the valid prefix is one error
      if (strict) return false;
      out += u'\uFFFD';
      i += k;
      continue;
    }
    // Code points above 0xFFFF become a surrogate pair. For U+1F600, subtracting 0x10000 gives
    // 0xF600, which yields 0xD800 + 0x3D and 0xDC00 + 0x200.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
    i += k;
  }
  return true;
}

// Appends to out as it goes, so a strict failure leaves the bytes already encoded in out.
bool EncodeUtf8(const char16_t* s, size_t n, bool strict, std::string& out) {
  for (size_t i = 0; i < n; ++i) {
    char32_t cp = s[i];
    // Only a high surrogate directly followed by a low one combines. D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600, and i skips the low unit.
    if (IsHighSurrogate(s[i]) && i + 1 < n && IsLowSurrogate(s[i + 1])) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (IsHighSurrogate(s[i]) || IsLowSurrogate(s[i])) {
      if (strict) return false;
      cp = 0xFFFD;
    }
    // The branches choose one to four bytes by size: 0xE9 becomes 0xC0 | 3 = 0xC3, then 0x80 |
    // 0x29 = 0xA9.
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return true;
}

// ---- Windows-1252 ----------------------------------------------------------------------------

bool DecodeAnsi(const unsigned char* s, size_t n, bool strict, std::u16string& out) {
  // Each byte gives exactly one UTF-16 unit, so n more units is the exact growth.
  out.reserve(out.size() + n);
  for (size_t i = 0; i < n; ++i) {
    // Undefined bytes fail only in strict mode. Otherwise AnsiToWideChar passes them through as
    // the same value.
    if (strict && IsUndefinedAnsi(s[i])) return false;
    out += AnsiToWideChar(s[i]);
  }
  return true;
}

void EncodeAnsi(const char16_t* s, size_t n, DWORD flags, char defaultChar, bool& usedDefault, std::string& out) {
  for (size_t i = 0; i < n; ++i) {
    char16_t c = s[i];
    // With WC_COMPOSITECHECK, a base followed by a combining mark is tried as one precomposed
    // character, and both units are consumed.
    if ((flags & WC_COMPOSITECHECK) && i + 1 < n && IsCombiningMark(s[i + 1])) {
      if (char16_t composed = Compose(c, s[i + 1])) {
        out += static_cast<char>(WideCharToAnsi(composed));
        ++i;
        continue;
      }
    }
    // A mark that could not be composed is dropped only when WC_COMPOSITECHECK and WC_DISCARDNS
    // are both set. Otherwise it is converted like any other unit.
    if ((flags & WC_COMPOSITECHECK) && (flags & WC_DISCARDNS) && IsCombiningMark(c)) continue;
    // A surrogate pair is converted through its high unit alone, so the pair gives one output
    // byte.
    if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(s[i + 1])) ++i;  // one character
    int byte = WideCharToAnsi(c);
    // -1 means no byte exists, so the default character is written and usedDefault is set for the
    // caller to report.
    if (byte < 0) {
      usedDefault = true;
      out += defaultChar;
    } else {
      out += static_cast<char>(byte);
    }
  }
}

// CP_ACP and CP_WINANSI both mean Windows-1252 here. ValidConversion refuses every other code page
// except CP_UTF8.
bool IsAnsiCodePage(UINT codePage) { return codePage == CP_ACP || codePage == CP_WINANSI; }

}  // namespace

char16_t AnsiToWideChar(unsigned char byte) noexcept {
  // Outside 0x80..0x9F, a byte's value is its code point.
  if (byte < 0x80 || byte > 0x9F) return byte;
  char16_t c = kHighControls[byte - 0x80];
  return c ? c : byte;
}

int WideCharToAnsi(char16_t c) noexcept {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  // Within 0x80..0x9F, only the values of undefined bytes map back to themselves. The other values
  // have a different character at that byte, so they get no byte.
  if (c <= 0x9F) return IsUndefinedAnsi(static_cast<unsigned char>(c)) ? c : -1;
  // Everything else is looked up among the 32 entries for 0x80..0x9F, giving the byte at that
  // position or -1.
  for (int i = 0; i < 32; ++i)
    if (kHighControls[i] == c) return 0x80 + i;
  return -1;
}

std::u16string AnsiToWide(std::string_view text) {
  std::u16string out;
  // Not strict, so every byte converts and the result has one unit per byte.
  DecodeAnsi(reinterpret_cast<const unsigned char*>(text.data()), text.size(), false, out);
  return out;
}

}  // namespace qor::text

using qor::text::ReportError;

namespace {

// The checks both directions make before converting: a source, sizes that make sense, and a
// code page this device converts. Reports ERROR_INVALID_PARAMETER when one fails.
bool ValidConversion(UINT codePage, const void* source, int sourceCount, const void* dest, int destCount) {
  // sourceCount -1 means null-terminated. 0 and anything below -1 are refused, and so is a null
  // dest with a nonzero destCount.
  if (!source || sourceCount == 0 || sourceCount < -1 || destCount < 0 || (!dest && destCount != 0) ||
      (codePage != CP_UTF8 && !qor::text::IsAnsiCodePage(codePage))) {
    ReportError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

// Hands the converted text over: its length when the caller gave no room (destCount 0), else
// the copy; 0 with the error when it does not fit.
template <class Text>
int HandOut(const Text& converted, typename Text::value_type* dest, int destCount) {
  // Sizes above INT32_MAX cannot be returned as int, so they fail as an invalid parameter.
  if (converted.size() > static_cast<size_t>(INT32_MAX)) {
    ReportError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const int needed = static_cast<int>(converted.size());
  // A destCount of 0 is a size query: the needed count is returned and nothing is written.
  if (destCount == 0) return needed;
  // A short buffer receives nothing at all, not a truncated prefix.
  if (needed > destCount) {
    ReportError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // No terminator is added. The output has one only if the counted source included it.
  std::memcpy(dest, converted.data(), converted.size() * sizeof(typename Text::value_type));
  return needed;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceBytes, LPWSTR dest, int destChars) {
  if (!ValidConversion(codePage, source, sourceBytes, dest, destChars)) return 0;
  bool utf8 = codePage == CP_UTF8;
  // UTF-8 accepts only MB_ERR_INVALID_CHARS. The code page accepts more flags, but of these only
  // MB_ERR_INVALID_CHARS changes how it decodes.
  DWORD allowed = utf8 ? MB_ERR_INVALID_CHARS
                       : (MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS);
  if (flags & ~allowed) {
    ReportError(ERROR_INVALID_FLAGS);
    return 0;
  }
  // With -1 the terminator is counted and converted too, so the returned count includes it.
  size_t n = sourceBytes == -1 ? std::strlen(source) + 1 : static_cast<size_t>(sourceBytes);
  auto bytes = reinterpret_cast<const unsigned char*>(source);
  bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
  std::u16string wide;
  bool ok = utf8 ? qor::text::DecodeUtf8(bytes, n, strict, wide) : qor::text::DecodeAnsi(bytes, n, strict, wide);
  if (!ok) {
    ReportError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  return HandOut(wide, dest, destChars);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceChars, LPSTR dest, int destBytes,
                        LPCSTR defaultChar, LPBOOL usedDefaultChar) {
  if (!ValidConversion(codePage, source, sourceChars, dest, destBytes)) return 0;
  bool utf8 = codePage == CP_UTF8;
  // UTF-8 refuses both a default character and the flag pointer that reports its use.
  if (utf8 && (defaultChar || usedDefaultChar)) {
    ReportError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  DWORD allowed = utf8 ? WC_ERR_INVALID_CHARS
                       : (WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_NO_BEST_FIT_CHARS);
  if (flags & ~allowed) {
    ReportError(ERROR_INVALID_FLAGS);
    return 0;
  }
  size_t n = sourceChars == -1 ? wcslen(source) + 1 : static_cast<size_t>(sourceChars);
  std::string bytes;
  bool usedDefault = false;
  if (utf8) {
    if (!qor::text::EncodeUtf8(source, n, (flags & WC_ERR_INVALID_CHARS) != 0, bytes)) {
      ReportError(ERROR_NO_UNICODE_TRANSLATION);
      return 0;
    }
  } else {
    // Without defaultChar, '?' is written for characters that cannot be converted. Of a given
    // defaultChar, only the first byte is used.
    qor::text::EncodeAnsi(source, n, flags, defaultChar ? defaultChar[0] : '?', usedDefault, bytes);
  }
  // Written only when the caller asked for it, and only after the conversion itself has succeeded.
  if (usedDefaultChar) *usedDefaultChar = usedDefault ? TRUE : FALSE;
  return HandOut(bytes, dest, destBytes);
}
