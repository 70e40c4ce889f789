// Packing, expanding and blending of RGB565 pixels. Channels blend in their 5- or 6-bit form and
// never carry into each other.
#pragma once

#include <win/types.h>

#include <cstdint>

namespace qor::layout {

inline WORD ColorToPixel(COLORREF colour) {
  const unsigned r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  return static_cast<WORD>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

inline WORD PackPixel(int r, int g, int b) {
  return static_cast<WORD>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

inline int ExpandRed(WORD p) { return (p >> 8) & 0xF8; }
inline int ExpandGreen(WORD p) { return (p >> 3) & 0xFC; }
inline int ExpandBlue(WORD p) { return (p << 3) & 0xFF; }

// The three channels spread over a 64-bit word with room for a product by up to 256 each:
// blue in bits 0-13, green from bit 21, red from bit 42.
inline uint64_t SpreadPixel(WORD p) {
  return (p & 0x001Fu) | (static_cast<uint64_t>(p & 0x07E0u) << 16) |
         (static_cast<uint64_t>(p & 0xF800u) << 31);
}

inline WORD GatherPixel(uint64_t v) {
  return static_cast<WORD>((v & 0x1Fu) | ((v >> 16) & 0x07E0u) | ((v >> 31) & 0xF800u));
}

// Each channel becomes d + floor((s - d) x a / 256) for a in 1..254; written as
// (d x (256 - a) + s x a) / 256, which is the same floor with no negative term, so one shift
// serves all three channels at once.
inline WORD BlendPixel(WORD d, WORD s, unsigned a) {
  const uint64_t v = SpreadPixel(d) * (256u - a) + SpreadPixel(s) * a;
  return GatherPixel(v >> 8);
}

// Coverage n of 16: (d x (16 - n) + s x n) / 16 per channel, truncated.
inline WORD MixPixel16(WORD d, WORD s, unsigned n) {
  const uint64_t v = SpreadPixel(d) * (16u - n) + SpreadPixel(s) * n;
  return GatherPixel(v >> 4);
}

}  // namespace qor::layout
