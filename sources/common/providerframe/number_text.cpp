/*
 * Reads signed decimal integers from 8-bit or wide text, saturating at the int32 range instead of
 * overflowing.
 */
#include "providerframe/number_text.h"

#include <cstdint>

namespace qor::plugin {
namespace {

template <class Char>
bool IsBlank(Char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

template <class Char>
bool Read(const Char* text, INT32* value, const Char** end) {
  if (text == nullptr) return false;
  const Char* p = text;
  while (IsBlank(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  if (*p < '0' || *p > '9') return false;
  int64_t magnitude = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    // Digits stop adding once the magnitude passes INT32_MAX but are still consumed; the largest
    // value reached, INT32_MAX*10+9, fits in 64 bits.
    if (magnitude <= INT32_MAX) magnitude = magnitude * 10 + (*p - '0');
  }
  int64_t signedValue = negative ? -magnitude : magnitude;
  if (signedValue > INT32_MAX) signedValue = INT32_MAX;
  // "-2147483649" reaches magnitude 2147483649 and clamps to INT32_MIN; "99999999999" clamps to
  // INT32_MAX.
  if (signedValue < INT32_MIN) signedValue = INT32_MIN;
  *value = static_cast<INT32>(signedValue);
  if (end) *end = p;
  return true;
}

}  // namespace

bool ReadDecimal(const char* text, INT32* value, const char** end) { return Read(text, value, end); }
bool ReadDecimal(const WCHAR* text, INT32* value, const WCHAR** end) { return Read(text, value, end); }

bool IsWholeDecimal(const WCHAR* text, INT32* value) {
  const WCHAR* end = nullptr;
  if (!ReadDecimal(text, value, &end)) return false;
  while (IsBlank(*end)) ++end;
  return *end == 0;
}

}  // namespace qor::plugin
