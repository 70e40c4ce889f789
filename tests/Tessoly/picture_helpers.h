// Test pictures: a 24-bit DIB section filled pixel by pixel, and reading pixels back.
#pragma once

#include "dib_bitmap.h"

#include <cstdint>
#include <functional>

namespace tessoly_test {

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// A bottom-up 24-bit section (the caller deletes it) whose pixel (x, y) from the top is paint(x, y).
inline HBITMAP MakeBitmap(int width, int height, const std::function<Rgb(int, int)>& paint) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) return nullptr;
  const int stride = (3 * width + 3) & ~3;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const Rgb c = paint(x, y);
      BYTE* p = static_cast<BYTE*>(bits) + static_cast<size_t>(height - 1 - y) * stride + 3 * x;
      p[0] = c.b;
      p[1] = c.g;
      p[2] = c.r;
    }
  return bitmap;
}

inline Rgb PixelOf(const CDibBitmap& dib, int x, int y) {
  const BYTE* p = dib.Pixel(x, y);
  return Rgb{p[2], p[1], p[0]};
}

inline void Fill(CDibBitmap& dib, Rgb colour) {
  for (int y = 0; y < dib.Height(); ++y)
    for (int x = 0; x < dib.Width(); ++x) {
      BYTE* p = dib.Pixel(x, y);
      p[0] = colour.b;
      p[1] = colour.g;
      p[2] = colour.r;
    }
}

}  // namespace tessoly_test
