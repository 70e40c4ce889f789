// A grey picture through an 8-bit alpha mask over a base colour, quantised to RGB565 with the
// discarded low bits carried from pixel to pixel in a serpentine walk.
#include "bitmap_buffer.h"
#include "pixel565.h"
#include "raster_clip.h"

using namespace qor::layout;

namespace {

// A single carry serves the whole picture because it is declared outside the row loop. The error
// left at the end of one row therefore passes to the start of the next, which the serpentine order
// makes its neighbour.
struct ErrorCarry {
  int red = 0, green = 0, blue = 0;

  // Adds the low bits that packing will drop to acc, and once they add up to a whole step, raises
  // the value by one step, capped at 255. For example, with lowBits 3, acc 4 and value 13: acc
  // becomes 9, reaches 8, drops to 1, and the value becomes 21.
  static int Carry(int value, int& acc, int lowBits) {
    const int step = 1 << lowBits;
    acc += value & (step - 1);
    if (acc >= step) {
      acc -= step;
      value = value + step > 255 ? 255 : value + step;
    }
    return value;
  }

  WORD Quantise(int r, int g, int b) {
    // Red and blue lose three bits on the way to 5 bits; green loses two on the way to 6.
    r = Carry(r, red, 3);
    g = Carry(g, green, 2);
    b = Carry(b, blue, 3);
    return PackPixel(r, g, b);
  }
};

// A mask value of 0 or 255 gives base or grey exactly; in between, m weights grey out of 256. For
// example, grey 200, base 100, m 128 gives (25600 + 12800) / 256 = 150.
inline int Mix(int grey, int base, int m) {
  if (m == 0) return base;
  if (m == 255) return grey;
  return (grey * m + (256 - m) * base) / 256;
}

}  // namespace

bool CBitmapBuffer::CopyMasked8(CBitmapBuffer& dst, int x, int y, int w, int h,
                                const CBitmapBuffer& src, int sx, int sy,
                                const CBitmapBuffer& mask, COLORREF colour) {
  if (dst.IsEmpty() || src.IsEmpty() || mask.IsEmpty()) return false;
  if (dst.m_bpp != 16 || src.m_bpp != 8 || mask.m_bpp != 8) return false;
  ClipRect r{x, y, w, h, sx, sy};
  switch (ClipToSource(dst, src, r)) {
    case ClipResult::kRefused: return false;
    case ClipResult::kEmpty: return true;
    case ClipResult::kDraw: break;
  }
  if (!MaskCovers(mask, r)) return false;
  // A colour of -1 takes each pixel's base from the destination pixel it replaces; otherwise the
  // COLORREF bytes give red, green and blue from the low byte up.
  const bool fromDestination = colour == static_cast<COLORREF>(-1);
  const int baseR = colour & 0xFF, baseG = (colour >> 8) & 0xFF, baseB = (colour >> 16) & 0xFF;
  ErrorCarry carry;
  for (int row = 0; row < r.h; ++row) {
    WORD* d = dst.Row16(r.y + row) + r.x;
    const BYTE* s = src.Row(r.sy + row) + r.sx;
    const BYTE* m = mask.Row(r.sy + row) + r.sx;
    // Even rows run left to right and odd rows right to left.
    const bool leftToRight = (row & 1) == 0;
    for (int k = 0; k < r.w; ++k) {
      const int i = leftToRight ? k : r.w - 1 - k;
      int br = baseR, bg = baseG, bb = baseB;
      if (fromDestination) {
        br = ExpandRed(d[i]);
        bg = ExpandGreen(d[i]);
        bb = ExpandBlue(d[i]);
      }
      const int grey = s[i], a = m[i];
      d[i] = carry.Quantise(Mix(grey, br, a), Mix(grey, bg, a), Mix(grey, bb, a));
    }
  }
  return true;
}
