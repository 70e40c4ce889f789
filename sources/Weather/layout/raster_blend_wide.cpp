// Masked blend rows in 256-bit vectors, 16 pixels a step. Mask runs that are all transparent
// are skipped and, at full alpha, runs that are all opaque are copied, so the usual skin mask
// (a shape on nothing) costs little more than its edge.
#include "raster_blend_rows.h"

#include "cpu/vector_units.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QOR_WIDE_BLEND 1
#endif

namespace qor::layout {

#ifdef QOR_WIDE_BLEND
namespace {

#define QOR_AVX2 __attribute__((target("avx2")))

QOR_AVX2 inline __m256i Load16(const WORD* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
QOR_AVX2 inline void Store16(WORD* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// d + floor((s - d) x a / 256) per channel of 16 packed pixels, a of 256 in each lane. Each
// channel's change is worked out on its own and added to the packed destination: the channel
// stays inside its field, so adding the changes modulo 2^16 gives the packed result without
// unpacking and packing the destination.
QOR_AVX2 inline __m256i Mix16(__m256i d, __m256i s, __m256i a) {
  const __m256i redField = _mm256_set1_epi16(static_cast<short>(0xF800));
  const __m256i greenField = _mm256_set1_epi16(0x07E0), blueField = _mm256_set1_epi16(0x001F);
  // red: (s - d) x a fits 16 bits and its bits 8-12 are the floored 256ths; moved to bits 11-15
  __m256i red = _mm256_sub_epi16(_mm256_srli_epi16(s, 11), _mm256_srli_epi16(d, 11));
  red = _mm256_and_si256(_mm256_slli_epi16(_mm256_mullo_epi16(red, a), 3), redField);
  // green stays in place (x 32); times 8a, the high half of the product is the floored 256ths
  __m256i green = _mm256_sub_epi16(_mm256_and_si256(s, greenField), _mm256_and_si256(d, greenField));
  green = _mm256_slli_epi16(_mm256_mulhi_epi16(green, _mm256_slli_epi16(a, 3)), 5);
  // blue: an arithmetic shift floors
  __m256i blue = _mm256_sub_epi16(_mm256_and_si256(s, blueField), _mm256_and_si256(d, blueField));
  blue = _mm256_srai_epi16(_mm256_mullo_epi16(blue, a), 8);
  return _mm256_add_epi16(_mm256_add_epi16(d, red), _mm256_add_epi16(green, blue));
}

QOR_AVX2 inline void MixStore16(WORD* d, const WORD* s, __m256i a) {
  Store16(d, Mix16(Load16(d), Load16(s), a));
}

// Pixels from..to-1 one at a time: the ends of a row that don't fill a vector or don't start on
// a mask byte.
inline void PixelsOneByOne(WORD* d, const WORD* s, const BYTE* mask, int maskBpp, int mx, int from,
                           int to, unsigned alpha) {
  for (int i = from; i < to; ++i) d[i] = MixAtCoverage(d[i], s[i], CoverageAt(mask, maskBpp, mx + i, alpha));
}

template <bool kOpaque>
QOR_AVX2 void Row8(WORD* d, const WORD* s, const BYTE* mask, int mx, int n, unsigned alpha) {
  const BYTE* m = mask + mx;
  const __m256i scale = _mm256_set1_epi16(static_cast<short>(alpha));
  const __m256i full = _mm256_set1_epi16(255);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + i));
    if (_mm_testz_si128(bytes, bytes)) continue;
    const __m256i m16 = _mm256_cvtepu8_epi16(bytes);
    if constexpr (kOpaque) {
      if (_mm_test_all_ones(bytes)) {
        Store16(d + i, Load16(s + i));
        continue;
      }
      // 255 copies: it counts as 256 (the comparison gives -1)
      MixStore16(d + i, s + i, _mm256_sub_epi16(m16, _mm256_cmpeq_epi16(m16, full)));
    } else {
      MixStore16(d + i, s + i, _mm256_srli_epi16(_mm256_mullo_epi16(m16, scale), 8));
    }
  }
  PixelsOneByOne(d, s, mask, 8, mx, i, n, alpha);
}

template <bool kOpaque>
QOR_AVX2 void Row4(WORD* d, const WORD* s, const BYTE* mask, int mx, int n, unsigned alpha) {
  int i = (mx & 1) ? 1 : 0;  // an odd start: its low nibble alone first
  PixelsOneByOne(d, s, mask, 4, mx, 0, std::min(i, n), alpha);
  const BYTE* m = mask + ((mx + i) >> 1);
  const __m128i lowNibble = _mm_set1_epi8(0x0F);
  const __m256i full = _mm256_set1_epi16(255);
  // The 16 coverage levels as bytes: (n x alpha) / 16 at a partial alpha; 16 n at full alpha,
  // with 255 for 15, which then counts as 256 (it copies).
  alignas(16) BYTE level[16];
  for (unsigned v = 0; v < 16; ++v)
    level[v] = static_cast<BYTE>(kOpaque ? (v == 15 ? 255 : v * 16) : (v * alpha) / 16);
  const __m128i levels = _mm_load_si128(reinterpret_cast<const __m128i*>(level));
  for (; i + 16 <= n; i += 16, m += 8) {
    uint64_t eight;
    std::memcpy(&eight, m, sizeof eight);
    if (eight == 0) continue;
    if (kOpaque && eight == ~uint64_t{0}) {
      Store16(d + i, Load16(s + i));
      continue;
    }
    const __m128i bytes = _mm_cvtsi64_si128(static_cast<long long>(eight));
    // left pixel in the high nibble
    const __m128i nibbles = _mm_unpacklo_epi8(_mm_and_si128(_mm_srli_epi16(bytes, 4), lowNibble),
                                              _mm_and_si128(bytes, lowNibble));
    __m256i a = _mm256_cvtepu8_epi16(_mm_shuffle_epi8(levels, nibbles));
    if constexpr (kOpaque) a = _mm256_sub_epi16(a, _mm256_cmpeq_epi16(a, full));
    MixStore16(d + i, s + i, a);
  }
  PixelsOneByOne(d, s, mask, 4, mx, i, n, alpha);
}

template <bool kOpaque>
QOR_AVX2 void Row1(WORD* d, const WORD* s, const BYTE* mask, int mx, int n, unsigned alpha) {
  int i = 0;
  while (i < n && ((mx + i) & 7)) ++i;  // up to the first whole mask byte
  PixelsOneByOne(d, s, mask, 1, mx, 0, i, alpha);
  const BYTE* m = mask + ((mx + i) >> 3);
  // lane k tests the bit of its pixel: most significant bit first, two bytes side by side
  const __m256i bit = _mm256_setr_epi16(0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01,
                                        static_cast<short>(0x8000), 0x4000, 0x2000, 0x1000,
                                        0x0800, 0x0400, 0x0200, 0x0100);
  const __m256i on = _mm256_set1_epi16(static_cast<short>(alpha));
  for (; i + 16 <= n; i += 16, m += 2) {
    const unsigned pair = m[0] | (static_cast<unsigned>(m[1]) << 8);
    if (pair == 0) continue;
    if (kOpaque && pair == 0xFFFF) {
      Store16(d + i, Load16(s + i));
      continue;
    }
    const __m256i set =
        _mm256_cmpeq_epi16(_mm256_and_si256(_mm256_set1_epi16(static_cast<short>(pair)), bit), bit);
    if constexpr (kOpaque) {
      Store16(d + i, _mm256_blendv_epi8(Load16(d + i), Load16(s + i), set));
    } else {
      MixStore16(d + i, s + i, _mm256_and_si256(set, on));
    }
  }
  PixelsOneByOne(d, s, mask, 1, mx, i, n, alpha);
}

}  // namespace

BlendRowFunction WideBlendRow(int maskBpp, unsigned alpha) {
  if (!qor::cpu::HasAvx2()) return nullptr;
  const bool opaque = alpha == 255;
  switch (maskBpp) {
    case 8: return opaque ? &Row8<true> : &Row8<false>;
    case 4: return opaque ? &Row4<true> : &Row4<false>;
    case 1: return opaque ? &Row1<true> : &Row1<false>;
    default: return nullptr;
  }
}

#else

BlendRowFunction WideBlendRow(int, unsigned) { return nullptr; }

#endif

}  // namespace qor::layout
