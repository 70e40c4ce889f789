// The plain pixel types the screen is composed from: rows of 16-bit RGB565 pixels that belong
// to someone else (a window's shared surface, the task bar, the busy cursor), and the device
// screen they are composed into.
#pragma once

#include <win/types.h>

#include <cstddef>
#include <cstdint>

namespace qor::screen {

// Read-only RGB565 rows. `rowStep` is the distance in bytes from one row to the one below it;
// it is negative for a bottom-up bitmap, where `topRow` points at the last row in memory.
struct PixelSource {
  const uint8_t* topRow = nullptr;
  ptrdiff_t rowStep = 0;
  int width = 0;
  int height = 0;

  const uint16_t* Row(int y) const { return reinterpret_cast<const uint16_t*>(topRow + rowStep * y); }
  bool Empty() const { return !topRow || width <= 0 || height <= 0; }
};

// The device screen: top-down RGB565 rows, `stride` bytes apart.
struct Frame {
  uint8_t* pixels = nullptr;
  ptrdiff_t stride = 0;
  int width = 0;
  int height = 0;

  uint16_t* Row(int y) const { return reinterpret_cast<uint16_t*>(pixels + stride * y); }
  RECT Bounds() const { return RECT{0, 0, width, height}; }
};

// White, the colour of a window whose surface does not yet cover its rectangle.
inline constexpr uint16_t kWhite565 = 0xFFFF;

inline uint16_t Rgb565(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

}  // namespace qor::screen
