// A skin's pictures are checked against their CRC each time a program starts and reads them, a
// couple of megabytes; zlib's table-driven crc32 takes over a millisecond a megabyte, folding
// with carry-less multiplication a tenth of that. The folding follows the reflected-domain method
// of Intel's "Fast CRC Computation for Generic Polynomials Using PCLMULQDQ Instruction": the
// register is folded forward over 64 bytes at a time in four lanes, the lanes into one, then the
// 128 bits left are reduced to 32 by Barrett's method. What is not a whole 16 bytes, and every
// input on a processor without the instruction, goes through zlib.
#include "zip/entry_crc.h"

#include "cpu/vector_units.h"

#include <zlib.h>

#include <immintrin.h>

namespace qor::zip {
namespace {

// x^n mod P for the CRC's polynomial P, bit-reflected and shifted left by one, for the fold
// distances the method needs (n = 4 x 128 +- 32, 128 +- 32 and 64), then P and x^64 / P
// themselves, reflected, for the reduction.
alignas(16) constexpr uint64_t kFold4[2] = {0x154442bd4, 0x1c6e41596};
alignas(16) constexpr uint64_t kFold1[2] = {0x1751997d0, 0x0ccaa009e};
alignas(16) constexpr uint64_t kFold64[2] = {0x163cd6124, 0};
alignas(16) constexpr uint64_t kBarrett[2] = {0x1db710641, 0x1f7011641};

__attribute__((target("pclmul,sse4.1"))) __m128i Fold(__m128i lane, __m128i constants, __m128i next) {
  const __m128i low = _mm_clmulepi64_si128(lane, constants, 0x00);
  const __m128i high = _mm_clmulepi64_si128(lane, constants, 0x11);
  return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

// The register (not inverted at either end) after `size` bytes, a multiple of 16 and at least 64.
__attribute__((target("pclmul,sse4.1"))) uint32_t FoldedCrc(uint32_t state, const unsigned char* bytes, size_t size) {
  auto load = [](const unsigned char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
  __m128i lane1 = _mm_xor_si128(load(bytes), _mm_cvtsi32_si128(static_cast<int>(state)));
  __m128i lane2 = load(bytes + 16), lane3 = load(bytes + 32), lane4 = load(bytes + 48);
  bytes += 64;
  size -= 64;
  __m128i constants = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold4));
  for (; size >= 64; bytes += 64, size -= 64) {
    lane1 = Fold(lane1, constants, load(bytes));
    lane2 = Fold(lane2, constants, load(bytes + 16));
    lane3 = Fold(lane3, constants, load(bytes + 32));
    lane4 = Fold(lane4, constants, load(bytes + 48));
  }
  constants = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold1));
  __m128i folded = Fold(lane1, constants, lane2);
  folded = Fold(folded, constants, lane3);
  folded = Fold(folded, constants, lane4);
  for (; size >= 16; bytes += 16, size -= 16) folded = Fold(folded, constants, load(bytes));

  // 128 bits to 64: the low half moved forward by 64 bits onto the high half.
  const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
  folded = _mm_xor_si128(_mm_srli_si128(folded, 8), _mm_clmulepi64_si128(folded, constants, 0x10));
  // 64 bits to 32 more: the low 32 bits moved forward by 32 onto the rest.
  constants = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kFold64));
  folded = _mm_xor_si128(_mm_srli_si128(folded, 4),
                         _mm_clmulepi64_si128(_mm_and_si128(folded, low32), constants, 0x00));
  // Barrett's reduction: the quotient by P estimated through x^64 / P, and its multiple taken off.
  constants = _mm_load_si128(reinterpret_cast<const __m128i*>(kBarrett));
  __m128i quotient = _mm_clmulepi64_si128(_mm_and_si128(folded, low32), constants, 0x10);
  quotient = _mm_clmulepi64_si128(_mm_and_si128(quotient, low32), constants, 0x00);
  return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(folded, quotient), 1));
}

bool CanFold() {
  return qor::cpu::HasCarrylessMultiply();
}

}  // namespace

uint32_t EntryCrc(uint32_t crc, const unsigned char* bytes, size_t size) {
  if (size >= 64 && CanFold()) {
    const size_t whole = size & ~static_cast<size_t>(15);
    crc = ~FoldedCrc(~crc, bytes, whole);
    bytes += whole;
    size -= whole;
  }
  return static_cast<uint32_t>(crc32_z(crc, bytes, size));
}

}  // namespace qor::zip
