// The sphere's rows eight pixels at a time with the processor's 256-bit integer instructions:
// the same arithmetic as the plain loops lane by lane (32-bit products, arithmetic shifts, the
// same table entries), with the face, its minor values and the night's three shades chosen by
// masks instead of branches. Chosen at run time, so the program still runs where they are
// missing.
#include "sphere_rows.h"

#include "cpu/vector_units.h"

#include <array>
#include <atomic>
#include <cstdlib>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QOR_GLOBE_WIDE_ROWS 1
#endif

namespace qor::globe {

namespace {

std::atomic<bool> g_allowWide{true};

}  // namespace

void AllowWideRows(bool allow) { g_allowWide.store(allow, std::memory_order_relaxed); }

#if QOR_GLOBE_WIDE_ROWS

namespace {

// The circle table widened to 32 bits, so that a lane reads exactly its entry.
const int32_t* WideCircle() {
  static const std::array<int32_t, 1025> table = [] {
    std::array<int32_t, 1025> t{};
    const uint16_t* circle = CircleTable();
    for (size_t i = 0; i < t.size(); ++i) t[i] = circle[i];
    return t;
  }();
  return table.data();
}

bool HasWideInstructions() {
  return qor::cpu::HasAvx2();
}

__attribute__((target("avx2"))) inline __m256i Select(__m256i mask, __m256i yes, __m256i no) {
  return _mm256_blendv_epi8(no, yes, mask);
}

// sign(minor) x table[min(|minor|, limit)][column]: the 32-bit read of a 16-bit entry takes its
// neighbour's bits too (the table keeps a spare entry past its last), masked off. A zero minor
// reads a zero entry, so the sign instruction's zero for it is the plain loop's value.
__attribute__((target("avx2"))) inline __m256i Tangent(const FaceLookup& lookup, __m256i minor, __m256i column,
                                                       __m128i rowShift) {
  const __m256i m = _mm256_min_epi32(_mm256_abs_epi32(minor), _mm256_set1_epi32(lookup.minorMax));
  const __m256i index = _mm256_add_epi32(_mm256_sll_epi32(m, rowShift), column);
  const __m256i entry = _mm256_and_si256(
      _mm256_i32gather_epi32(reinterpret_cast<const int*>(lookup.table), index, 2), _mm256_set1_epi32(0xFFFF));
  return _mm256_sign_epi32(entry, minor);
}

// The low 16 bits of `done` lanes (as a cast to int16_t keeps them).
__attribute__((target("avx2"))) inline void StorePlane(int16_t* out, __m256i values, int done) {
  const __m256i low = _mm256_and_si256(values, _mm256_set1_epi32(0xFFFF));
  const __m128i packed =
      _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi32(low, low), 0xD8));
  if (done == 8) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), packed);
  } else {
    alignas(16) int16_t tail[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(tail), packed);
    std::copy_n(tail, done, out);
  }
}

__attribute__((target("avx2"))) void WideRow(const RowWalk& w, int h, int count, int px, int py, int32_t n,
                                              int32_t step, int32_t* __restrict texels, WorldPlanes points) {
  const int32_t* circle = WideCircle();
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i zero = _mm256_setzero_si256();
  __m256i vn = _mm256_add_epi32(_mm256_set1_epi32(n), _mm256_mullo_epi32(lane, _mm256_set1_epi32(step)));
  const __m256i nStep = _mm256_set1_epi32(step * 8);
  __m256i ax = _mm256_add_epi32(_mm256_set1_epi32(w.m0x * px + w.m0y * py),
                                _mm256_mullo_epi32(lane, _mm256_set1_epi32(w.m0x)));
  __m256i ay = _mm256_add_epi32(_mm256_set1_epi32(w.m1x * px + w.m1y * py),
                                _mm256_mullo_epi32(lane, _mm256_set1_epi32(w.m1x)));
  __m256i az = _mm256_add_epi32(_mm256_set1_epi32(w.m2x * px + w.m2y * py),
                                _mm256_mullo_epi32(lane, _mm256_set1_epi32(w.m2x)));
  const __m256i axStep = _mm256_set1_epi32(w.m0x * 8), ayStep = _mm256_set1_epi32(w.m1x * 8),
                azStep = _mm256_set1_epi32(w.m2x * 8);
  const __m256i m0z = _mm256_set1_epi32(w.m0z), m1z = _mm256_set1_epi32(w.m1z), m2z = _mm256_set1_epi32(w.m2z);
  const __m256i vh = _mm256_set1_epi32(h), last = _mm256_set1_epi32(1024);
  const __m256i majorMin = _mm256_set1_epi32(w.lookup.majorMin);
  const __m256i spanMax = _mm256_set1_epi32(w.lookup.majorSpanMax);
  const __m128i rowShift = _mm_cvtsi32_si128(w.lookup.rowExponent);
  const __m128i faceShift = _mm_cvtsi32_si128(w.faceExponent);
  const __m256i faceSize = _mm256_set1_epi32(1 << w.faceExponent);
  const __m256i pitch = _mm256_set1_epi32(w.pitch);
  const __m256i faceWest = _mm256_set1_epi32(kFaceWest), faceEast = _mm256_set1_epi32(kFaceEast);
  const __m256i faceSouth = _mm256_set1_epi32(kFaceSouth), faceNorth = _mm256_set1_epi32(kFaceNorth);
  const __m256i faceBack = _mm256_set1_epi32(kFaceBack), faceFront = _mm256_set1_epi32(kFaceFront);
  alignas(32) int32_t tail[8];
  for (int i = 0; i < count; i += 8) {
    const __m256i index = _mm256_min_epi32(_mm256_srli_epi32(_mm256_abs_epi32(vn), 16), last);
    const __m256i depth = _mm256_srai_epi32(_mm256_mullo_epi32(vh, _mm256_i32gather_epi32(circle, index, 4)), 10);
    const __m256i wx = _mm256_srai_epi32(_mm256_add_epi32(ax, _mm256_mullo_epi32(m0z, depth)), 15);
    const __m256i wy = _mm256_srai_epi32(_mm256_add_epi32(ay, _mm256_mullo_epi32(m1z, depth)), 15);
    const __m256i wz = _mm256_srai_epi32(_mm256_add_epi32(az, _mm256_mullo_epi32(m2z, depth)), 15);
    vn = _mm256_add_epi32(vn, nStep);
    ax = _mm256_add_epi32(ax, axStep);
    ay = _mm256_add_epi32(ay, ayStep);
    az = _mm256_add_epi32(az, azStep);
    const __m256i bx = _mm256_abs_epi32(wx), by = _mm256_abs_epi32(wy), bz = _mm256_abs_epi32(wz);
    // x wins ties over y and z, y over z
    const __m256i xMajor = _mm256_andnot_si256(_mm256_or_si256(_mm256_cmpgt_epi32(by, bx), _mm256_cmpgt_epi32(bz, bx)),
                                               _mm256_set1_epi32(-1));
    const __m256i yMajor = _mm256_andnot_si256(_mm256_or_si256(xMajor, _mm256_cmpgt_epi32(bz, by)),
                                               _mm256_set1_epi32(-1));
    const __m256i major = Select(xMajor, bx, Select(yMajor, by, bz));
    const __m256i xNegative = _mm256_cmpgt_epi32(zero, wx), yNegative = _mm256_cmpgt_epi32(zero, wy),
                  zNegative = _mm256_cmpgt_epi32(zero, wz);
    const __m256i minusX = _mm256_sub_epi32(zero, wx), minusZ = _mm256_sub_epi32(zero, wz);
    const __m256i u =
        Select(xMajor, Select(xNegative, wz, minusZ), Select(yMajor, minusZ, Select(zNegative, minusX, wx)));
    const __m256i v = Select(yMajor, minusX, wy);
    const __m256i face = Select(xMajor, Select(xNegative, faceWest, faceEast),
                                Select(yMajor, Select(yNegative, faceNorth, faceSouth),
                                       Select(zNegative, faceBack, faceFront)));
    const __m256i column = _mm256_min_epi32(_mm256_max_epi32(_mm256_sub_epi32(major, majorMin), zero), spanMax);
    const __m256i tu = Tangent(w.lookup, u, column, rowShift);
    const __m256i tv = Tangent(w.lookup, v, column, rowShift);
    const __m256i row = _mm256_srai_epi32(_mm256_add_epi32(faceSize, tv), 1);
    const __m256i texelColumn =
        _mm256_add_epi32(_mm256_sll_epi32(face, faceShift), _mm256_srai_epi32(_mm256_add_epi32(faceSize, tu), 1));
    const __m256i texel = _mm256_add_epi32(_mm256_mullo_epi32(row, pitch), texelColumn);
    const int done = std::min(8, count - i);
    if (done == 8) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(texels + i), texel);
    } else {
      _mm256_store_si256(reinterpret_cast<__m256i*>(tail), texel);
      std::copy_n(tail, done, texels + i);
    }
    if (points.x != nullptr) {
      StorePlane(points.x + i, wx, done);
      StorePlane(points.y + i, wy, done);
      StorePlane(points.z + i, wz, done);
    }
  }
}

// Eight texels: a 32-bit read at each 16-bit texel keeps its low half; the texel highest in
// memory is read from one texel lower and keeps the high half, so no read passes the surface.
__attribute__((target("avx2"))) inline __m256i Texels(const WORD* surface, __m256i offsets, __m256i lastTexel) {
  const __m256i isLast = _mm256_cmpeq_epi32(offsets, lastTexel);
  const __m256i read = _mm256_add_epi32(offsets, isLast);  // the last one a texel lower
  const __m256i word = _mm256_i32gather_epi32(reinterpret_cast<const int*>(surface), read, 2);
  return Select(isLast, _mm256_srli_epi32(word, 16), _mm256_and_si256(word, _mm256_set1_epi32(0xFFFF)));
}

__attribute__((target("avx2"))) inline __m256i Plane(const int16_t* values) {
  return _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(values)));
}

// The night's three shades of each pixel, chosen by where its dot with the sun falls. The dot
// fits 32 bits: the sun's components add up to less than 2^16 in size and a world point's are
// 16-bit. Inside the terminator band the dot is below R x 4096 in size and the reciprocal at
// most 65536 / R, so their product fits too.
__attribute__((target("avx2"))) inline __m256i Shade(__m256i pixel, __m256i x, __m256i y, __m256i z,
                                                     const NightShade& night) {
  const __m256i dot = _mm256_add_epi32(
      _mm256_add_epi32(_mm256_mullo_epi32(x, _mm256_set1_epi32(static_cast<int32_t>(night.sx))),
                       _mm256_mullo_epi32(y, _mm256_set1_epi32(static_cast<int32_t>(night.sy)))),
      _mm256_mullo_epi32(z, _mm256_set1_epi32(static_cast<int32_t>(night.sz))));
  const __m256i band = _mm256_set1_epi32(static_cast<int32_t>(night.band));
  const __m256i day = _mm256_cmpgt_epi32(dot, _mm256_sub_epi32(band, _mm256_set1_epi32(1)));      // dot >= band
  const __m256i dark = _mm256_cmpgt_epi32(_mm256_sub_epi32(_mm256_set1_epi32(1), band), dot);    // dot <= -band
  const __m256i r = _mm256_srli_epi32(pixel, 11);
  const __m256i g = _mm256_and_si256(_mm256_srli_epi32(pixel, 5), _mm256_set1_epi32(0x3F));
  const __m256i b = _mm256_and_si256(pixel, _mm256_set1_epi32(0x1F));
  const __m256i three = _mm256_set1_epi32(3);
  const __m256i darkPixel = _mm256_or_si256(
      _mm256_or_si256(_mm256_slli_epi32(_mm256_srli_epi32(_mm256_mullo_epi32(r, three), 3), 11),
                      _mm256_slli_epi32(_mm256_srli_epi32(_mm256_mullo_epi32(g, three), 3), 5)),
      _mm256_srli_epi32(_mm256_mullo_epi32(b, three), 3));
  const __m256i f = _mm256_srai_epi32(
      _mm256_add_epi32(
          _mm256_mullo_epi32(
              _mm256_srai_epi32(
                  _mm256_mullo_epi32(dot, _mm256_set1_epi32(static_cast<int32_t>(night.reciprocal))), 13),
              _mm256_set1_epi32(5)),
          _mm256_set1_epi32(0x58000)),
      4);
  const __m256i bandPixel = _mm256_or_si256(
      _mm256_or_si256(_mm256_slli_epi32(_mm256_srli_epi32(_mm256_mullo_epi32(r, f), 15), 11),
                      _mm256_slli_epi32(_mm256_srli_epi32(_mm256_mullo_epi32(g, f), 15), 5)),
      _mm256_srli_epi32(_mm256_mullo_epi32(b, f), 15));
  return Select(day, pixel, Select(dark, darkPixel, bandPixel));
}

__attribute__((target("avx2"))) inline void StorePixels(WORD* out, __m256i pixels) {
  const __m128i packed =
      _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi32(pixels, pixels), 0xD8));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), packed);
}

template <bool kNight>
__attribute__((target("avx2"))) void WideDraw(const int32_t* __restrict texels, const int16_t* xs,
                                               const int16_t* ys, const int16_t* zs, int count,
                                               const WORD* surface, int32_t lastTexel, const NightShade& night,
                                               WORD* __restrict out) {
  const __m256i last = _mm256_set1_epi32(lastTexel);
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    __m256i pixel = Texels(surface, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + i)), last);
    if constexpr (kNight) pixel = Shade(pixel, Plane(xs + i), Plane(ys + i), Plane(zs + i), night);
    StorePixels(out + i, pixel);
  }
  if (i < count) DrawRow(texels + i, xs + i, ys + i, zs + i, count - i, surface, night, out + i);
}

}  // namespace

bool DrawRowWide(const int32_t* __restrict texels, const int16_t* xs, const int16_t* ys, const int16_t* zs,
                 int count, const WORD* surface, int32_t lastTexel, const NightShade& night, WORD* __restrict out) {
  if (!g_allowWide.load(std::memory_order_relaxed) || !HasWideInstructions()) return false;
  if (night.on) {
    if (std::llabs(night.sx) + std::llabs(night.sy) + std::llabs(night.sz) > 0xFFFF) return false;
    WideDraw<true>(texels, xs, ys, zs, count, surface, lastTexel, night, out);
  } else {
    WideDraw<false>(texels, xs, ys, zs, count, surface, lastTexel, night, out);
  }
  return true;
}

bool WorkOutRowWide(const RowWalk& w, int h, int count, int px, int py, int32_t n, int32_t step,
                    int32_t* __restrict texels, WorldPlanes points) {
  if (!g_allowWide.load(std::memory_order_relaxed) || !HasWideInstructions()) return false;
  WideRow(w, h, count, px, py, n, step, texels, points);
  return true;
}

#else

bool WorkOutRowWide(const RowWalk&, int, int, int, int, int32_t, int32_t, int32_t*, WorldPlanes) { return false; }

bool DrawRowWide(const int32_t*, const int16_t*, const int16_t*, const int16_t*, int, const WORD*, int32_t,
                 const NightShade&, WORD*) {
  return false;
}

#endif

}  // namespace qor::globe
