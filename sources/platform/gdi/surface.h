// A pixel surface in the Windows DIB memory layout, and reading and writing its pixels as
// COLORREF values whatever the format.
#pragma once

#include <win/gdi.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace qor::gdi {

struct ChannelMask {
  DWORD mask = 0;
  int shift = 0;  // position of the lowest bit
  int bits = 0;   // width of the field
};

// The pixel memory a surface owns. A new block reads as zero without a pass that writes the
// zeros: calloc takes fresh pages from the system as they come (already zero), which is what a
// large new bitmap gets, and clears only memory that it hands out again. A bitmap that its
// maker fills at once (a picture decoded into a new DIB section) so costs one writing pass, not
// two.
class PixelMemory {
 public:
  PixelMemory() = default;
  PixelMemory(PixelMemory&&) noexcept = default;
  PixelMemory& operator=(PixelMemory&&) noexcept = default;

  // Replaces the block by `bytes` bytes reading as zero; false, and empty, when memory runs out.
  bool AllocateZeroed(size_t bytes) {
    m_block.reset(static_cast<BYTE*>(std::calloc(bytes ? bytes : 1, 1)));
    m_size = m_block ? bytes : 0;
    return m_block != nullptr;
  }
  // Replaces the block by `bytes` bytes of `value`.
  bool AllocateFilled(size_t bytes, BYTE value) {
    if (value == 0) return AllocateZeroed(bytes);
    m_block.reset(static_cast<BYTE*>(std::malloc(bytes ? bytes : 1)));
    m_size = m_block ? bytes : 0;
    if (m_block) std::memset(m_block.get(), value, bytes);
    return m_block != nullptr;
  }
  BYTE* data() const { return m_block.get(); }
  size_t size() const { return m_size; }

 private:
  struct Free {
    void operator()(BYTE* p) const { std::free(p); }
  };
  std::unique_ptr<BYTE, Free> m_block;
  size_t m_size = 0;
};

struct Surface {
  int width = 0;
  int height = 0;  // always positive
  int bpp = 0;
  int stride = 0;
  bool bottomUp = true;
  BYTE* bits = nullptr;
  PixelMemory storage;           // owns bits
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
