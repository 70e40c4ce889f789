// Source pixels and plain colours through 1, 4 or 8-bit masks at a global alpha. Each row is
// turned into coverages of 256 first (opaque = 256, transparent = 0), then mixed in one pass.
#include "bitmap_buffer.h"
#include "blend_span.h"
#include "pixel565.h"
#include "raster_clip.h"

using namespace qor::layout;

namespace {

// Coverage of a mask row from column mx, n columns, at the global alpha (1-255).
void Coverage8(const BYTE* m, int mx, int n, unsigned alpha, uint16_t* a) {
  m += mx;
  if (alpha == 255) {
    for (int i = 0; i < n; ++i) a[i] = static_cast<uint16_t>(m[i] + (m[i] == 255));
  } else {
    for (int i = 0; i < n; ++i) a[i] = static_cast<uint16_t>((m[i] * alpha) >> 8);
  }
}

void Coverage4(const BYTE* m, int mx, int n, unsigned alpha, uint16_t* a) {
  // alpha 255: (d x (16 - v) + s x v) / 16 is the blend at 16 v of 256
  uint16_t level[16];
  for (unsigned v = 0; v < 16; ++v)
    level[v] = static_cast<uint16_t>(alpha == 255 ? (v == 15 ? 256 : v * 16) : (v * alpha) / 16);
  int i = 0;
  if (mx & 1) a[i++] = level[m[mx >> 1] & 0x0F];  // an odd start takes the low nibble first
  const BYTE* p = m + ((mx + i) >> 1);
  for (; i + 1 < n; i += 2, ++p) {
    a[i] = level[*p >> 4];
    a[i + 1] = level[*p & 0x0F];
  }
  if (i < n) a[i] = level[*p >> 4];  // an odd end takes the high nibble of the last byte
}

void Coverage1(const BYTE* m, int mx, int n, unsigned alpha, uint16_t* a) {
  const uint16_t on = static_cast<uint16_t>(alpha == 255 ? 256 : alpha);
  int i = 0;
  for (; i < n && ((mx + i) & 7); ++i) a[i] = static_cast<uint16_t>(MaskBit(m, mx + i) * on);
  const BYTE* p = m + ((mx + i) >> 3);
  for (; i + 8 <= n; i += 8, ++p) {
    const unsigned bits = *p;
    for (int k = 0; k < 8; ++k) a[i + k] = static_cast<uint16_t>(((bits >> (7 - k)) & 1u) * on);
  }
  for (; i < n; ++i) a[i] = static_cast<uint16_t>(MaskBit(m, mx + i) * on);
}

void Coverage(int maskBpp, const BYTE* m, int mx, int n, unsigned alpha, uint16_t* a) {
  if (maskBpp == 8) {
    Coverage8(m, mx, n, alpha, a);
  } else if (maskBpp == 4) {
    Coverage4(m, mx, n, alpha, a);
  } else {
    Coverage1(m, mx, n, alpha, a);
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
  uint16_t coverage[kSpanChunk];
  for (int row = 0; row < r.h; ++row) {
    WORD* d = dst.Row16(r.y + row) + r.x;
    const WORD* s = src.Row16(r.sy + row) + r.sx;
    const BYTE* m = mask.Row(r.sy + row);
    for (int done = 0; done < r.w; done += kSpanChunk) {
      const int n = std::min(kSpanChunk, r.w - done);
      Coverage(maskBpp, m, r.sx + done, n, a, coverage);
      BlendSpan(d + done, s + done, coverage, n);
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
  uint16_t coverage[kSpanChunk];
  for (int row = 0; row < r.h; ++row) {
    WORD* d = dst.Row16(r.y + row) + r.x;
    const BYTE* m = mask.Row(r.sy + row);
    for (int done = 0; done < r.w; done += kSpanChunk) {
      const int n = std::min(kSpanChunk, r.w - done);
      Coverage(mask.m_bpp, m, r.sx + done, n, a, coverage);
      BlendColourSpan(d + done, pixel, coverage, n);
    }
  }
  return true;
}
