// The inner loop of every masked blend: each pixel mixed with its own coverage a of 256
// (0 keeps the destination, 256 takes the source, between: d + floor((s - d) x a / 256) per
// channel, which is (d x (256 - a) + s x a) / 256 with no negative term). Written without
// branches and in 16-bit steps so the compiler turns it into vector code.
#pragma once

#include "cpu/vector_units.h"

#include <win/types.h>

#include <cstdint>

// Wider vector units are used where the processor has them: each loop is built twice, once for
// 256-bit vectors and once for any processor, and the build the processor can run is taken. The
// choice asks what the loader found out at start; the compiler's own choosers (target_clones)
// asked the processor again at load time.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define QOR_WIDE_BUILDS 1
#else
#define QOR_WIDE_BUILDS 0
#endif
// A loop's body, put whole into each of its builds.
#define QOR_VECTOR_LOOP [[gnu::always_inline]] inline

namespace qor::layout {

#if QOR_WIDE_BUILDS
template <auto Loop, class... Args>
[[gnu::target("avx2")]] void RunWideBuild(Args... args) {
  Loop(args...);
}
#endif

template <auto Loop, class... Args>
void RunPlainBuild(Args... args) {
  Loop(args...);
}

// Runs `Loop` built for the widest vector units this processor has.
template <auto Loop, class... Args>
inline void OnWidestUnits(Args... args) {
#if QOR_WIDE_BUILDS
  if (qor::cpu::HasAvx2()) return RunWideBuild<Loop>(args...);
#endif
  RunPlainBuild<Loop>(args...);
}

// Pixels a row is cut into for the coverage scratch buffer.
constexpr int kSpanChunk = 256;

QOR_VECTOR_LOOP void BlendSpanLoop(WORD* d, const WORD* s, const uint16_t* a, int n) {
  for (int i = 0; i < n; ++i) {
    const uint16_t ai = a[i], bi = static_cast<uint16_t>(256 - ai);
    const uint16_t dp = d[i], sp = s[i];
    const uint16_t r = static_cast<uint16_t>(static_cast<uint16_t>((dp >> 11) * bi + (sp >> 11) * ai) >> 8);
    const uint16_t g = static_cast<uint16_t>(
        static_cast<uint16_t>(((dp >> 5) & 63) * bi + ((sp >> 5) & 63) * ai) >> 8);
    const uint16_t b = static_cast<uint16_t>(static_cast<uint16_t>((dp & 31) * bi + (sp & 31) * ai) >> 8);
    d[i] = static_cast<WORD>((r << 11) | (g << 5) | b);
  }
}

inline void BlendSpan(WORD* d, const WORD* s, const uint16_t* a, int n) { OnWidestUnits<BlendSpanLoop>(d, s, a, n); }

// The same with one colour for every pixel.
QOR_VECTOR_LOOP void BlendColourSpanLoop(WORD* d, WORD colour, const uint16_t* a, int n) {
  const uint16_t sr = colour >> 11, sg = (colour >> 5) & 63, sb = colour & 31;
  for (int i = 0; i < n; ++i) {
    const uint16_t ai = a[i], bi = static_cast<uint16_t>(256 - ai);
    const uint16_t dp = d[i];
    const uint16_t r = static_cast<uint16_t>(static_cast<uint16_t>((dp >> 11) * bi + sr * ai) >> 8);
    const uint16_t g = static_cast<uint16_t>(static_cast<uint16_t>(((dp >> 5) & 63) * bi + sg * ai) >> 8);
    const uint16_t b = static_cast<uint16_t>(static_cast<uint16_t>((dp & 31) * bi + sb * ai) >> 8);
    d[i] = static_cast<WORD>((r << 11) | (g << 5) | b);
  }
}

inline void BlendColourSpan(WORD* d, WORD colour, const uint16_t* a, int n) {
  OnWidestUnits<BlendColourSpanLoop>(d, colour, a, n);
}

}  // namespace qor::layout
