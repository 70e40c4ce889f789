// The device's UTF-16 C runtime, code page conversions and the device's rand().
//
// The device's wide character is UTF-16 (WCHAR = char16_t). The C library here knows only the
// 32-bit wchar_t, so the wide functions are overloads of the C names for char16_t in the global
// namespace; they coexist with glibc's wchar_t functions because the argument types differ.
//
// Behaviour to know about (the device's, where it differs from glibc):
// - Formatting (swprintf family): in a wide format "%s" is a wide string and "%S" / "%hs" an
//   8-bit one (Windows-1252); "%c" is a wide character, "%C" / "%hc" an 8-bit one. Sizes follow
//   the device, where LONG is 32 bits: "%ld" / "%lu" / "%lx" read 32 bits, "%lld", "%I64d" and
//   "%I64u" read 64, "%Id" reads a pointer-sized value. "%p" is 16 upper-case hex digits. A null
//   string pointer prints "(null)". "%n" is refused (its argument is skipped, nothing is written).
//   The formatting functions are templates over their arguments: a string object (CString) is
//   passed as its text, and any other class object is a compile error rather than garbage read
//   back by va_arg at run time.
// - Scanning (swscanf): "%s" stores wide text, "%S" / "%hs" 8-bit text; "%d", "%u", "%x" store
//   32 bits, also with "l"; "%hd" 16; "%lld" / "%I64d" 64; "%f" a float, "%lf" a double. A number
//   too large for its target keeps its low bits, as on the device.
// - Case mapping and character classes cover all of Unicode's one-to-one mappings, independent
//   of the process locale; iswdigit and iswxdigit accept ASCII digits only.
// - wcstol / wcstoul / _wtol work in the device's 32-bit LONG range and clamp to it.
#pragma once

#include <win/types.h>

#include <cstdarg>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <type_traits>

// ---- length, copy, concatenation -------------------------------------------------------------
size_t wcslen(const char16_t* s);
size_t wcsnlen(const char16_t* s, size_t max);
char16_t* wcscpy(char16_t* dst, const char16_t* src);
// Copies at most n characters and pads the rest of the n with zeros (no terminator when src has
// n characters or more), as the C function does.
char16_t* wcsncpy(char16_t* dst, const char16_t* src, size_t n);
char16_t* wcscat(char16_t* dst, const char16_t* src);
char16_t* wcsncat(char16_t* dst, const char16_t* src, size_t n);
// A malloc'ed copy (free with free()), or null when s is null or memory is exhausted.
char16_t* _wcsdup(const char16_t* s);

// ---- comparison ------------------------------------------------------------------------------
int wcscmp(const char16_t* a, const char16_t* b);
int wcsncmp(const char16_t* a, const char16_t* b, size_t n);
// Case-insensitive: both sides lower-cased (towlower) and compared as UTF-16 units.
int _wcsicmp(const char16_t* a, const char16_t* b);
int _wcsnicmp(const char16_t* a, const char16_t* b, size_t n);
#define wcsicmp _wcsicmp
#define wcsnicmp _wcsnicmp
// 8-bit counterparts (ASCII letters folded, as the C locale does).
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t n);

// ---- search ----------------------------------------------------------------------------------
const char16_t* wcschr(const char16_t* s, char16_t c);
char16_t* wcschr(char16_t* s, char16_t c);
const char16_t* wcsrchr(const char16_t* s, char16_t c);
char16_t* wcsrchr(char16_t* s, char16_t c);
const char16_t* wcsstr(const char16_t* s, const char16_t* find);
char16_t* wcsstr(char16_t* s, const char16_t* find);
const char16_t* wcspbrk(const char16_t* s, const char16_t* set);
char16_t* wcspbrk(char16_t* s, const char16_t* set);
size_t wcsspn(const char16_t* s, const char16_t* set);
size_t wcscspn(const char16_t* s, const char16_t* set);

// ---- case and character classes --------------------------------------------------------------
// The int forms take a character code (as the C functions do) so that calls with int or char
// arguments pick these rather than being ambiguous with glibc's wint_t forms.
char16_t towlower(char16_t c);
char16_t towupper(char16_t c);
int towlower(int c);
int towupper(int c);
int iswspace(char16_t c);
int iswdigit(char16_t c);
int iswxdigit(char16_t c);
int iswalpha(char16_t c);
int iswalnum(char16_t c);
int iswupper(char16_t c);
int iswlower(char16_t c);
int iswpunct(char16_t c);
int iswcntrl(char16_t c);
int iswprint(char16_t c);
int iswspace(int c);
int iswdigit(int c);
int iswxdigit(int c);
int iswalpha(int c);
int iswalnum(int c);
int iswupper(int c);
int iswlower(int c);
int iswpunct(int c);
int iswcntrl(int c);
int iswprint(int c);
// In place; return s.
char16_t* _wcslwr(char16_t* s);
char16_t* _wcsupr(char16_t* s);
char* _strlwr(char* s);
char* _strupr(char* s);

// ---- numbers ---------------------------------------------------------------------------------
long wcstol(const char16_t* s, char16_t** end, int base);
unsigned long wcstoul(const char16_t* s, char16_t** end, int base);
double wcstod(const char16_t* s, char16_t** end);
int _wtoi(const char16_t* s);
long _wtol(const char16_t* s);
double _wtof(const char16_t* s);

// ---- formatting ------------------------------------------------------------------------------
namespace qor::text {

// One argument as it may cross "...": arrays decay to pointers, a string object becomes its
// text pointer; anything else that is not a number, pointer or enum is refused at compile time
// (a class object cannot be read back by va_arg).
template <class T>
inline auto FormatArg(const T& value) {
  if constexpr (std::is_array_v<T>) {
    return static_cast<const std::remove_extent_t<T>*>(value);
  } else if constexpr (std::is_class_v<T> && std::is_convertible_v<const T&, const char16_t*>) {
    return static_cast<const char16_t*>(value);
  } else if constexpr (std::is_class_v<T> && std::is_convertible_v<const T&, const char*>) {
    return static_cast<const char*>(value);
  } else {
    static_assert(std::is_scalar_v<T>, "pass text to a format as a pointer (LPCWSTR / LPCSTR)");
    return value;
  }
}

// C-variadic entry points used by the templates below; count is the buffer size in characters
// (SIZE_MAX for "unbounded").
int FormatToBuffer(char16_t* buffer, size_t count, bool truncateIsError, const char16_t* format, ...);
int FormatToBufferV(char16_t* buffer, size_t count, bool truncateIsError, const char16_t* format, va_list args);
int FormatCount(const char16_t* format, ...);
int FormatCountV(const char16_t* format, va_list args);

inline constexpr size_t kUnbounded = static_cast<size_t>(-1);
// wsprintf's buffer limit on the device, terminator included.
inline constexpr size_t kWsprintfLimit = 1024;

}  // namespace qor::text

// The device's legacy form without a count: the caller guarantees room. (The format's type is
// deduced so that a literal 0 count always picks the counted form below.)
template <class Format, class... Args>
  requires(!std::is_integral_v<Format> && std::is_convertible_v<const Format&, const char16_t*>)
inline int swprintf(char16_t* buffer, const Format& format, const Args&... args) {
  return qor::text::FormatToBuffer(buffer, qor::text::kUnbounded, true, static_cast<const char16_t*>(format),
                                   qor::text::FormatArg(args)...);
}
// Bounded: writes at most count characters, terminator included, always terminated (when
// count > 0); returns the length, or -1 when the text did not fit (the buffer then holds the
// first count - 1 characters).
template <class... Args>
inline int swprintf(char16_t* buffer, size_t count, const char16_t* format, const Args&... args) {
  return qor::text::FormatToBuffer(buffer, count, true, format, qor::text::FormatArg(args)...);
}
// As swprintf with a count. The device leaves such a buffer unterminated when the text fills
// it; this one always terminates it, so a caller that relied on "count - 1" stays safe.
template <class... Args>
inline int _snwprintf(char16_t* buffer, size_t count, const char16_t* format, const Args&... args) {
  return qor::text::FormatToBuffer(buffer, count, true, format, qor::text::FormatArg(args)...);
}
// At most 1024 characters with the terminator, as on the device; returns the length written.
template <class... Args>
inline int wsprintfW(char16_t* buffer, const char16_t* format, const Args&... args) {
  return qor::text::FormatToBuffer(buffer, qor::text::kWsprintfLimit, false, format, qor::text::FormatArg(args)...);
}
#define wsprintf wsprintfW
// Length the text would have, without the terminator.
template <class... Args>
inline int _scwprintf(const char16_t* format, const Args&... args) {
  return qor::text::FormatCount(format, qor::text::FormatArg(args)...);
}

int vswprintf(char16_t* buffer, const char16_t* format, va_list args);
int vswprintf(char16_t* buffer, size_t count, const char16_t* format, va_list args);
int _vsnwprintf(char16_t* buffer, size_t count, const char16_t* format, va_list args);
int _vscwprintf(const char16_t* format, va_list args);
int wvsprintfW(char16_t* buffer, const char16_t* format, va_list args);
#define wvsprintf wvsprintfW

// ---- scanning --------------------------------------------------------------------------------
// Returns the number of fields stored, or EOF (-1) when the input ends before the first one.
int swscanf(const char16_t* input, const char16_t* format, ...);
int vswscanf(const char16_t* input, const char16_t* format, va_list args);

// ---- Win32 string functions ------------------------------------------------------------------
int lstrlenW(LPCWSTR s);  // 0 for null
LPWSTR lstrcpyW(LPWSTR dst, LPCWSTR src);
LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int max);  // max includes the terminator
LPWSTR lstrcatW(LPWSTR dst, LPCWSTR src);
int lstrcmpW(LPCWSTR a, LPCWSTR b);
int lstrcmpiW(LPCWSTR a, LPCWSTR b);  // as _wcsicmp; a null sorts before any text
DWORD CharLowerBuffW(LPWSTR s, DWORD length);
DWORD CharUpperBuffW(LPWSTR s, DWORD length);
// A pointer whose value fits in 16 bits is one character (returned converted in the low word),
// as on the device; otherwise the text is converted in place and returned.
LPWSTR CharLowerW(LPWSTR s);
LPWSTR CharUpperW(LPWSTR s);
#define lstrlen lstrlenW
#define lstrcpy lstrcpyW
#define lstrcpyn lstrcpynW
#define lstrcat lstrcatW
#define lstrcmp lstrcmpW
#define lstrcmpi lstrcmpiW
#define CharLowerBuff CharLowerBuffW
#define CharUpperBuff CharUpperBuffW
#define CharLower CharLowerW
#define CharUpper CharUpperW

// ---- code pages ------------------------------------------------------------------------------
// Code pages: CP_ACP and 1252 are Windows-1252; CP_UTF8 is UTF-8. Others fail with
// ERROR_INVALID_PARAMETER.
//
// 8-bit to UTF-16:
// - Windows-1252: the five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
//   become the C1 control of the same value (U+0081 ...), so every byte survives a round trip;
//   with MB_ERR_INVALID_CHARS they fail the call with ERROR_NO_UNICODE_TRANSLATION instead.
// - UTF-8: each maximal invalid subsequence (stray continuation byte, truncated sequence,
//   overlong form, encoded surrogate, value above U+10FFFF) becomes U+FFFD; with
//   MB_ERR_INVALID_CHARS it fails the call with ERROR_NO_UNICODE_TRANSLATION.
// UTF-16 to 8-bit:
// - Windows-1252: a character the code page lacks becomes the default character ('?' unless
//   lpDefaultChar gives one), once per code point (a surrogate pair is one character), and sets
//   *lpUsedDefaultChar. WC_COMPOSITECHECK composes a letter followed by a combining accent into
//   the accented letter when the code page has it.
// - UTF-8: an unpaired surrogate becomes U+FFFD (EF BF BD). lpDefaultChar and lpUsedDefaultChar
//   must be null (ERROR_INVALID_PARAMETER otherwise).
// Counts: -1 means "up to and including the terminator". A destination size of 0 asks for the
// size needed. A destination too small fails with ERROR_INSUFFICIENT_BUFFER and returns 0.
// Errors are reported through SetLastError.
#define CP_ACP 0
#define CP_OEMCP 1
#define CP_WINANSI 1252
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008

#define WC_COMPOSITECHECK 0x00000200
#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_NO_BEST_FIT_CHARS 0x00000400
#define WC_ERR_INVALID_CHARS 0x00000080

#ifndef ERROR_NO_UNICODE_TRANSLATION
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#endif
#ifndef ERROR_INVALID_FLAGS
#define ERROR_INVALID_FLAGS 1004L
#endif

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceBytes, LPWSTR dest,
                        int destChars);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceChars, LPSTR dest,
                        int destBytes, LPCSTR defaultChar, LPBOOL usedDefaultChar);

// ---- the device's random numbers -------------------------------------------------------------
// rand() gives 0..32767 (DEVICE_RAND_MAX), from the device C library's generator:
// seed = seed * 214013 + 2531011, result (seed >> 16) & 0x7FFF; each thread has its own seed,
// starting at 1. qor_text defines the C names rand and srand, so every program and module linked
// with it gets this generator instead of glibc's (whose RAND_MAX is 2^31 - 1): code that scales
// rand() by 32767 (server shuffling, for one) relies on the device's range. Use
// DEVICE_RAND_MAX, not RAND_MAX, for that range.
#define DEVICE_RAND_MAX 0x7FFF
