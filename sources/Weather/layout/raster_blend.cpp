// Source pixels and plain colours through 1, 4 or 8-bit masks at a global alpha.
#include "bitmap_buffer.h"
#include "pixel565.h"
#include "raster_clip.h"

using namespace qor::layout;

namespace {

void BlendRow1(WORD* d, const WORD* s, const BYTE* m, int mx, int w, unsigned alpha) {
  for (int i = 0; i < w; ++i) {
    if (!MaskBit(m, mx + i)) continue;
    d[i] = alpha == 255 ? s[i] : BlendPixel(d[i], s[i], alpha);
  }
}

void BlendRow4(WORD* d, const WORD* s, const BYTE* m, int mx, int w, unsigned alpha) {
  for (int i = 0; i < w; ++i) {
    const unsigned n = MaskNibble(m, mx + i);
    if (n == 0) continue;
    if (alpha == 255) {
      d[i] = n == 15 ? s[i] : MixPixel16(d[i], s[i], n);
    } else {
      const unsigned a = (n * alpha) / 16;
      if (a != 0) d[i] = BlendPixel(d[i], s[i], a);
    }
  }
}

void BlendRow8(WORD* d, const WORD* s, const BYTE* m, int w, unsigned alpha) {
  for (int i = 0; i < w; ++i) {
    unsigned a = m[i];
    if (a == 0) continue;
    if (alpha == 255) {
      d[i] = a == 255 ? s[i] : BlendPixel(d[i], s[i], a);
    } else {
      a = (a * alpha) / 256;
      if (a != 0) d[i] = BlendPixel(d[i], s[i], a);
    }
  }
}

}  // namespace

bool CBitmapBuffer::BlendMasked(CBitmapBuffer& dst, int x, int y, int w, int h,
                                const CBitmapBuffer& src, int sx, int sy,
                                const CBitmapBuffer& mask, int alpha) {
  if (alpha <= 0) return true;
  const unsigned a = alpha >= 255 ? 255u : static_cast<unsigned>(alpha);
  if (dst.IsEmpty() || src.IsEmpty() || mask.IsEmpty() || dst.m_bpp != 16 || src.m_bpp != 16)
    return false;
  const int maskBpp = mask.m_bpp;
  if (maskBpp != 1 && maskBpp != 4 && maskBpp != 8) return false;
  ClipRect r{x, y, w, h, sx, sy};
  switch (ClipToSource(dst, src, r)) {
    case ClipResult::kRefused: return false;
    case ClipResult::kEmpty: return true;
    case ClipResult::kDraw: break;
  }
  if (!MaskCovers(mask, r)) return false;
  for (int row = 0; row < r.h; ++row) {
    WORD* d = dst.Row16(r.y + row) + r.x;
    const WORD* s = src.Row16(r.sy + row) + r.sx;
    const BYTE* m = mask.Row(r.sy + row);
    if (maskBpp == 1) {
      BlendRow1(d, s, m, r.sx, r.w, a);
    } else if (maskBpp == 4) {
      BlendRow4(d, s, m, r.sx, r.w, a);
    } else {
      BlendRow8(d, s, m + r.sx, r.w, a);
    }
  }
  return true;
}

bool CBitmapBuffer::FillMasked(CBitmapBuffer& dst, int x, int y, int w, int h, COLORREF colour,
                               int sx, int sy, const CBitmapBuffer& mask, int alpha) {
  if (dst.IsEmpty() || mask.IsEmpty() || dst.m_bpp != 16) return false;
  if (mask.m_bpp != 1 && mask.m_bpp != 8) return false;
  if (alpha <= 0) return true;
  const unsigned a = alpha >= 255 ? 255u : static_cast<unsigned>(alpha);
  ClipRect r{x, y, w, h, sx, sy};
  switch (ClipToSource(dst, mask, r)) {
    case ClipResult::kRefused: return false;
    case ClipResult::kEmpty: return true;
    case ClipResult::kDraw: break;
  }
  const WORD pixel = ColorToPixel(colour);
  for (int row = 0; row < r.h; ++row) {
    WORD* d = dst.Row16(r.y + row) + r.x;
    const BYTE* m = mask.Row(r.sy + row);
    if (mask.m_bpp == 1) {
      for (int i = 0; i < r.w; ++i) {
        if (MaskBit(m, r.sx + i)) d[i] = a == 255 ? pixel : BlendPixel(d[i], pixel, a);
      }
    } else {
      m += r.sx;
      for (int i = 0; i < r.w; ++i) {
        unsigned v = m[i];
        if (v == 0) continue;
        if (a != 255) v = (v * a) / 256;
        if (v == 255) {
          d[i] = pixel;
        } else if (v != 0) {
          d[i] = BlendPixel(d[i], pixel, v);
        }
      }
    }
  }
  return true;
}
