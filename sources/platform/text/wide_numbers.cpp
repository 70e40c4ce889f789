// Number parsing of UTF-16 text, in the device's 32-bit LONG range.
#include <win/text.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace {

// 99 is above every base up to 36, so a non-digit ends any digit loop.
int DigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'z') return c - u'a' + 10;
  if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
  return 99;
}

struct ParsedInteger {
  uint64_t magnitude = 0;  // saturated at UINT64_MAX
  bool negative = false;
  bool any = false;        // at least one digit
  const char16_t* end = nullptr;
};

// Skips white space and an optional sign. A "0x" or "0X" prefix is taken only when a hexadecimal
// digit follows, so "0xg" reads just the 0. With base 0, a leading 0 means octal. When no digit is
// found, end stays at s, so "  +" reports no characters used.
ParsedInteger ParseInteger(const char16_t* s, int base) {
  ParsedInteger r;
  r.end = s;
  if (!s || base < 0 || base == 1 || base > 36) return r;
  const char16_t* p = s;
  while (iswspace(*p)) ++p;
  if (*p == u'+' || *p == u'-') r.negative = (*p++ == u'-');
  if ((base == 0 || base == 16) && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && DigitValue(p[2]) < 16) {
    p += 2;
    base = 16;
  } else if (base == 0) {
    base = (p[0] == u'0') ? 8 : 10;
  }
  for (int d; (d = DigitValue(*p)) < base; ++p) {
    r.any = true;
    // Checks whether magnitude * base + d would pass UINT64_MAX before computing it; once
    // saturated, further digits keep UINT64_MAX.
    if (r.magnitude > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base))
      r.magnitude = UINT64_MAX;
    else
      r.magnitude = r.magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  if (r.any) r.end = p;
  return r;
}

void SetEnd(char16_t** end, const char16_t* at) {
  if (end) *end = const_cast<char16_t*>(at);
}

}  // namespace

long wcstol(const char16_t* s, char16_t** end, int base) {
  ParsedInteger r = ParseInteger(s, base);
  SetEnd(end, r.end);
  if (!r.any) return 0;
  constexpr uint64_t kMax = INT32_MAX;
  if (!r.negative && r.magnitude > kMax) {
    errno = ERANGE;
    return INT32_MAX;
  }
  // The negative side allows one more than INT32_MAX, so "-2147483648" returns INT32_MIN without
  // ERANGE.
  if (r.negative && r.magnitude > kMax + 1) {
    errno = ERANGE;
    return INT32_MIN;
  }
  return r.negative ? -static_cast<long>(r.magnitude) : static_cast<long>(r.magnitude);
}

unsigned long wcstoul(const char16_t* s, char16_t** end, int base) {
  ParsedInteger r = ParseInteger(s, base);
  SetEnd(end, r.end);
  if (!r.any) return 0;
  if (r.magnitude > UINT32_MAX) {
    errno = ERANGE;
    return UINT32_MAX;
  }
  uint32_t value = static_cast<uint32_t>(r.magnitude);
  // A negative value is negated modulo 2^32, so "-1" gives 4294967295.
  return r.negative ? static_cast<uint32_t>(0u - value) : value;
}

double wcstod(const char16_t* s, char16_t** end) {
  SetEnd(end, s);
  if (!s) return 0.0;
  const char16_t* p = s;
  while (iswspace(*p)) ++p;
  // Only ASCII can be part of a number; copy that much and let the C library parse it in the
  // "C" locale (a '.' decimal point whatever the process locale).
  std::string ascii;
  // Each character copied is one char, so an offset into ascii is also an offset from p.
  for (const char16_t* q = p; *q && *q < 0x80; ++q) ascii.push_back(static_cast<char>(*q));
  static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  char* stop = nullptr;
  double value = cLocale ? strtod_l(ascii.c_str(), &stop, cLocale) : std::strtod(ascii.c_str(), &stop);
  // end moves past the number only when strtod used some characters; otherwise it stays at s.
  if (stop != ascii.c_str()) SetEnd(end, p + (stop - ascii.c_str()));
  return value;
}

int _wtoi(const char16_t* s) { return s ? static_cast<int>(wcstol(s, nullptr, 10)) : 0; }
long _wtol(const char16_t* s) { return s ? wcstol(s, nullptr, 10) : 0; }
double _wtof(const char16_t* s) { return s ? wcstod(s, nullptr) : 0.0; }
