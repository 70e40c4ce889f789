/*
 * Hashes and compares C strings and counted wide strings for the map fronts, each hash built by
 * one multiply-and-add per character with 32-bit wrap.
 */
#include "maps/map_hashes.h"

#include <win/text.h>

#include <cstring>
#include <strings.h>

namespace qor::maps {
namespace {

// Folds only 'A'..'Z'; every other value, accented letters included, passes unchanged.
template <class Char>
int FoldAscii(Char c) {
  const int v = static_cast<int>(c);
  return (v >= 'A' && v <= 'Z') ? v + 32 : v;
}

}  // namespace

DWORD HashWideString(const WCHAR* text, BOOL caseSensitive) {
  DWORD h = 0;
  if (!text) return 0;
  for (; *text; ++text) {
    const DWORD c = caseSensitive ? static_cast<DWORD>(*text) : static_cast<DWORD>(FoldAscii(*text));
    // For "ab" case-sensitive: 97*37 = 3589, then 3589*5 + 98*37 = 21571.
    h = h * 5 + c * 37;
  }
  return h;
}

DWORD HashString(const char* text, BOOL caseSensitive) {
  DWORD h = 0;
  if (!text) return 0;
  for (; *text; ++text) {
    // A byte of 0x80 or above becomes negative first, so 0xFF adds -37 modulo 2^32.
    const signed char s = static_cast<signed char>(*text);
    const int c = caseSensitive ? s : FoldAscii(s);
    h = h * 5 + static_cast<DWORD>(c) * 37;
  }
  return h;
}

DWORD HashWideChars(const WCHAR* text, DWORD length) {
  DWORD h = 0;
  for (DWORD i = 0; text && i < length; ++i) h = h * 5 + static_cast<DWORD>(text[i]) * 37;
  return h;
}

BOOL EqualWideString(const WCHAR* a, const WCHAR* b, BOOL caseSensitive) {
  if (!a || !b) return a == b;
  return (caseSensitive ? wcscmp(a, b) : _wcsicmp(a, b)) == 0;
}

BOOL EqualString(const char* a, const char* b, BOOL caseSensitive) {
  if (!a || !b) return a == b;
  if (caseSensitive) return std::strcmp(a, b) == 0;
  for (;; ++a, ++b) {
    if (FoldAscii(*a) != FoldAscii(*b)) return FALSE;
    if (!*a) return TRUE;
  }
}

}  // namespace qor::maps
