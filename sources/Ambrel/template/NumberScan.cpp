#include "template/NumberScan.h"

#include <cctype>

// Reads like scanf "%u": digits are summed in 64 bits, an overflowing run saturates, a minus sign
// negates in two's complement, and the low 32 bits are kept, so "-5" yields 0xFFFFFFFB, which
// ScanSignedText reads back as -5.
bool ScanUnsignedText(const char* text, int width, uint32_t* value) {
  const char* p = text;
  while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) ++p;
  // The width also counts the sign.
  int left = width > 0 ? width : 1 << 30;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
    --left;
  }
  uint64_t number = 0;
  bool overflow = false;
  int digits = 0;
  while (left > 0 && *p >= '0' && *p <= '9') {
    if (number > (UINT64_MAX - 9) / 10) overflow = true;
    number = number * 10 + static_cast<uint64_t>(*p - '0');
    ++p;
    --left;
    ++digits;
  }
  if (digits == 0) return false;
  if (overflow) number = UINT64_MAX;
  if (negative) number = ~number + 1;
  *value = static_cast<uint32_t>(number);
  return true;
}

bool ScanSignedText(const char* text, int32_t* value) {
  uint32_t bits;
  if (!ScanUnsignedText(text, 0, &bits)) return false;
  *value = static_cast<int32_t>(bits);
  return true;
}
