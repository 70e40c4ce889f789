// A pixel surface in the Windows DIB memory layout, and reading and writing its pixels as
// COLORREF values whatever the format.
#pragma once

#include <win/gdi.h>

#include <vector>

namespace qor::gdi {

struct ChannelMask {
  DWORD mask = 0;
  int shift = 0;  // position of the lowest bit
  int bits = 0;   // width of the field
};

struct Surface {
  int width = 0;
  int height = 0;  // always positive
  int bpp = 0;
  int stride = 0;
  bool bottomUp = true;
  BYTE* bits = nullptr;
  std::vector<BYTE> storage;     // owns bits
  std::vector<RGBQUAD> colors;   // colour table of 1/4/8 bpp
  ChannelMask red, green, blue;  // 16 and 32 bpp
  DWORD compression = BI_RGB;

  BYTE* Row(int y) const { return bits + static_cast<size_t>(bottomUp ? height - 1 - y : y) * stride; }
  bool IsRgb565() const { return bpp == 16 && red.mask == 0xF800 && green.mask == 0x07E0 && blue.mask == 0x001F; }
  size_t ByteSize() const { return static_cast<size_t>(stride) * height; }
};

inline int StrideOf(int width, int bpp) { return ((width * bpp + 31) / 32) * 4; }

ChannelMask MakeChannel(DWORD mask);
// Sets up the format of a surface from a BITMAPINFO (without allocating pixels). False for a
// format the device does not have.
bool DescribeSurface(const BITMAPINFO* info, Surface* surface);
void DescribeRgb565(int width, int height, Surface* surface);

// A pixel value in the surface's own format for a colour (the nearest table entry for 1/4/8 bpp).
DWORD EncodeColor(const Surface& s, COLORREF color);
COLORREF DecodeColor(const Surface& s, DWORD raw);
DWORD GetRaw(const Surface& s, int x, int y);
void PutRaw(Surface& s, int x, int y, DWORD raw);
inline COLORREF GetColor(const Surface& s, int x, int y) { return DecodeColor(s, GetRaw(s, x, y)); }
inline void PutColor(Surface& s, int x, int y, COLORREF c) { PutRaw(s, x, y, EncodeColor(s, c)); }

// Fills a rectangle (already clipped to the surface) with one raw value.
void FillRaw(Surface& s, const RECT& r, DWORD raw);

inline WORD ToRgb565(COLORREF c) {
  return static_cast<WORD>(((GetRValue(c) >> 3) << 11) | ((GetGValue(c) >> 2) << 5) | (GetBValue(c) >> 3));
}
inline COLORREF FromRgb565(WORD p) {
  int r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
  return RGB((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
}

}  // namespace qor::gdi
