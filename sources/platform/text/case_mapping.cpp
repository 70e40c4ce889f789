// Case mapping and character classes of the UTF-16 C runtime.
#include <win/text.h>

#include "text_internal.h"

#include <clocale>
#include <locale.h>
#include <wctype.h>

namespace qor::text {
namespace {

// Unicode tables of the C library's built-in UTF-8 locale, whatever locale the process uses.
locale_t UnicodeLocale() noexcept {
  // Created once on first call and kept for the life of the process. newlocale gives a null handle
  // on failure, and every caller then leaves non-ASCII characters unchanged or reports them as
  // outside the class.
  static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

// Covers both surrogate halves, 0xD800..0xDFFF. A lone UTF-16 unit in this range is not a
// character, so callers never hand it to the locale.
bool IsSurrogate(char16_t c) noexcept { return c >= 0xD800 && c <= 0xDFFF; }

// Class test for a non-ASCII character through the Unicode locale.
template <int (*Test)(wint_t, locale_t)>
int Classify(char16_t c) noexcept {
  if (IsSurrogate(c)) return 0;
  locale_t locale = UnicodeLocale();
  // Any nonzero answer from the locale test is narrowed to 1, and a missing locale gives 0, so
  // results are always 0 or 1.
  return locale ? (Test(c, locale) ? 1 : 0) : 0;
}

}  // namespace

char16_t ToLower(char16_t c) noexcept {
  // ASCII is mapped by arithmetic without the locale: 'A' (0x41) plus 32 gives 'a' (0x61).
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  if (IsSurrogate(c)) return c;
  locale_t locale = UnicodeLocale();
  if (!locale) return c;
  wint_t lower = towlower_l(c, locale);
  // A mapping that lands above 0xFFFF cannot fit in one UTF-16 unit, so the character is kept as
  // it was.
  return lower <= 0xFFFF ? static_cast<char16_t>(lower) : c;
}

char16_t ToUpper(char16_t c) noexcept {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  if (IsSurrogate(c)) return c;
  locale_t locale = UnicodeLocale();
  if (!locale) return c;
  wint_t upper = towupper_l(c, locale);
  // Same rule as ToLower: a result that would need a surrogate pair is dropped, and the input is
  // returned.
  return upper <= 0xFFFF ? static_cast<char16_t>(upper) : c;
}

}  // namespace qor::text

using qor::text::Classify;

char16_t towlower(char16_t c) { return qor::text::ToLower(c); }
char16_t towupper(char16_t c) { return qor::text::ToUpper(c); }
// The int overloads return negative values and values above 0xFFFF unchanged, since these are not
// single UTF-16 units.
int towlower(int c) { return (c < 0 || c > 0xFFFF) ? c : qor::text::ToLower(static_cast<char16_t>(c)); }
int towupper(int c) { return (c < 0 || c > 0xFFFF) ? c : qor::text::ToUpper(static_cast<char16_t>(c)); }

int iswspace(char16_t c) {
  // ASCII whitespace is the space and 0x09 through 0x0D.
  if (c < 0x80) return (c == u' ' || (c >= 0x09 && c <= 0x0D)) ? 1 : 0;
  // 0xA0 counts as space here whatever the locale reports. Other non-ASCII characters go to the
  // locale test.
  return c == 0xA0 ? 1 : Classify<iswspace_l>(c);
}
// Only the ten ASCII digits count, and iswxdigit is likewise ASCII only. Digits of other scripts
// give 0.
int iswdigit(char16_t c) { return (c >= u'0' && c <= u'9') ? 1 : 0; }
int iswxdigit(char16_t c) {
  return ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')) ? 1 : 0;
}
int iswalpha(char16_t c) {
  // Setting bit 0x20 folds upper case onto lower, so 'Q' (0x51) is tested as 0x71, 'q'. A
  // non-letter such as '@' (0x40) becomes 0x60, which falls outside a..z.
  if (c < 0x80) return ((c | 0x20) >= u'a' && (c | 0x20) <= u'z') ? 1 : 0;
  return Classify<iswalpha_l>(c);
}
int iswalnum(char16_t c) { return (iswalpha(c) || iswdigit(c)) ? 1 : 0; }
int iswupper(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? 1 : 0;
  return Classify<iswupper_l>(c);
}
int iswlower(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? 1 : 0;
  return Classify<iswlower_l>(c);
}
int iswpunct(char16_t c) {
  // ASCII punctuation is every visible character from 0x21 to 0x7E that is neither a letter nor a
  // digit.
  if (c < 0x80) return (c > 0x20 && c < 0x7F && !iswalnum(c)) ? 1 : 0;
  return Classify<iswpunct_l>(c);
}
// Decided by range alone, without the locale: 0x00..0x1F and 0x7F..0x9F.
int iswcntrl(char16_t c) { return (c < 0x20 || (c >= 0x7F && c < 0xA0)) ? 1 : 0; }
int iswprint(char16_t c) {
  if (c < 0x80) return (c >= 0x20 && c < 0x7F) ? 1 : 0;
  return Classify<iswprint_l>(c);
}

namespace {
template <int (*F)(char16_t)>
int ForInt(int c) {
  // Values that are not UTF-16 units, negative or above 0xFFFF, are classified as 0 rather than
  // narrowed.
  return (c < 0 || c > 0xFFFF) ? 0 : F(static_cast<char16_t>(c));
}
}  // namespace

int iswspace(int c) { return ForInt<iswspace>(c); }
int iswdigit(int c) { return ForInt<iswdigit>(c); }
int iswxdigit(int c) { return ForInt<iswxdigit>(c); }
int iswalpha(int c) { return ForInt<iswalpha>(c); }
int iswalnum(int c) { return ForInt<iswalnum>(c); }
int iswupper(int c) { return ForInt<iswupper>(c); }
int iswlower(int c) { return ForInt<iswlower>(c); }
int iswpunct(int c) { return ForInt<iswpunct>(c); }
int iswcntrl(int c) { return ForInt<iswcntrl>(c); }
int iswprint(int c) { return ForInt<iswprint>(c); }

// Lowers in place up to the terminator and returns the same pointer. A null pointer is returned
// untouched.
char16_t* _wcslwr(char16_t* s) {
  if (s)
    for (char16_t* p = s; *p; ++p) *p = qor::text::ToLower(*p);
  return s;
}

char16_t* _wcsupr(char16_t* s) {
  if (s)
    for (char16_t* p = s; *p; ++p) *p = qor::text::ToUpper(*p);
  return s;
}

namespace {
// Only A..Z and a..z change. Bytes of 0x80 and above pass through, whatever code page they come
// from.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
}  // namespace

char* _strlwr(char* s) {
  if (s)
    for (char* p = s; *p; ++p) *p = AsciiLower(*p);
  return s;
}

char* _strupr(char* s) {
  if (s)
    for (char* p = s; *p; ++p) *p = AsciiUpper(*p);
  return s;
}

// The largest size_t as the limit leaves only a difference or the shared terminator to end the
// loop.
int _stricmp(const char* a, const char* b) { return _strnicmp(a, b, static_cast<size_t>(-1)); }

int _strnicmp(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    // Lowered bytes are compared as unsigned, so a byte of 0x80 or above sorts after every ASCII
    // character. For 'B' against 'a' the result is 'b' minus 'a', which is 1.
    int ca = static_cast<unsigned char>(AsciiLower(a[i]));
    int cb = static_cast<unsigned char>(AsciiLower(b[i]));
    if (ca != cb) return ca - cb;
    // The two values are equal at this point, so a zero means both strings ended together.
    if (ca == 0) return 0;
  }
  return 0;
}

int _wcsicmp(const char16_t* a, const char16_t* b) { return _wcsnicmp(a, b, static_cast<size_t>(-1)); }

int _wcsnicmp(const char16_t* a, const char16_t* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    // Unlike the 8-bit version, this folds through ToLower, so non-ASCII letters also compare
    // without case. The result is the difference of the lowered units.
    int ca = qor::text::ToLower(a[i]);
    int cb = qor::text::ToLower(b[i]);
    if (ca != cb) return ca - cb;
    if (ca == 0) return 0;
  }
  return 0;
}

int lstrcmpiW(LPCWSTR a, LPCWSTR b) {
  // A null string sorts before any other, and two nulls are equal: a null a against a real b gives
  // 0 - 1, which is -1.
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  int r = _wcsicmp(a, b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

DWORD CharLowerBuffW(LPWSTR s, DWORD length) {
  if (!s) return 0;
  // Exactly length units are converted, zeros included, because no terminator ends the loop.
  // length is returned as given.
  for (DWORD i = 0; i < length; ++i) s[i] = qor::text::ToLower(s[i]);
  return length;
}

DWORD CharUpperBuffW(LPWSTR s, DWORD length) {
  if (!s) return 0;
  for (DWORD i = 0; i < length; ++i) s[i] = qor::text::ToUpper(s[i]);
  return length;
}

LPWSTR CharLowerW(LPWSTR s) {
  // A pointer whose value is an integer resource carries one character in its low word instead of
  // an address. A value of 0x41 comes back as 0x61, and nothing is dereferenced.
  if (IS_INTRESOURCE(s))
    return reinterpret_cast<LPWSTR>(
        static_cast<ULONG_PTR>(qor::text::ToLower(static_cast<char16_t>(reinterpret_cast<ULONG_PTR>(s)))));
  return _wcslwr(s);
}

LPWSTR CharUpperW(LPWSTR s) {
  if (IS_INTRESOURCE(s))
    return reinterpret_cast<LPWSTR>(
        static_cast<ULONG_PTR>(qor::text::ToUpper(static_cast<char16_t>(reinterpret_cast<ULONG_PTR>(s)))));
  return _wcsupr(s);
}
