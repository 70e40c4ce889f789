/*
 * Copies a rectangle between two buffers of the same depth, and fills a rectangle of a 16-bit
 * buffer with a colour, either outright or blended. Copy clips through ClipToSource and then moves
 * bytes row by row. When both buffers have the same full-width row layout, it moves them in one
 * step instead. FillRect clips to the destination alone.
 */
#include "bitmap_buffer.h"
#include "pixel565.h"
#include "raster_clip.h"

#include <cstring>

using namespace qor::layout;

bool CBitmapBuffer::Copy(CBitmapBuffer& dst, int x, int y, int w, int h, const CBitmapBuffer& src,
                         int sx, int sy) {
  if (dst.IsEmpty() || src.IsEmpty() || dst.m_bpp != src.m_bpp) return false;
  ClipRect r{x, y, w, h, sx, sy};
  switch (ClipToSource(dst, src, r)) {
    case ClipResult::kRefused: return false;
    case ClipResult::kEmpty: return true;
    case ClipResult::kDraw: break;
  }
  const int bpp = dst.m_bpp;
  // Byte counts come from the pixel count times the depth over 8; for example, 16 bpp and a width
  // of 10 gives 20 bytes.
  const size_t bytes = static_cast<size_t>(bpp) * r.w / 8;
  const size_t dstOffset = static_cast<size_t>(bpp) * r.x / 8;
  const size_t srcOffset = static_cast<size_t>(bpp) * r.sx / 8;
  const bool wholeRows = r.x == 0 && r.sx == 0 && r.w == dst.m_width && r.w == src.m_width &&
                         dst.m_stride == src.m_stride && dst.m_topDown == src.m_topDown;
  if (wholeRows) {
    // the rows lie back to back in both buffers: one move, padding included
    const int first = dst.m_topDown ? 0 : r.h - 1;
    std::memmove(dst.Row(r.y + first), src.Row(r.sy + first), static_cast<size_t>(dst.m_stride) * r.h);
    return true;
  }
  for (int row = 0; row < r.h; ++row) {
    // memmove: a buffer may copy within itself
    std::memmove(dst.Row(r.y + row) + dstOffset, src.Row(r.sy + row) + srcOffset, bytes);
  }
  return true;
}

bool CBitmapBuffer::FillRect(CBitmapBuffer& dst, int x, int y, int w, int h, COLORREF colour,
                             int alpha) {
  if (dst.IsEmpty() || dst.m_bpp != 16) return false;
  // A rectangle clipped to nothing, or an alpha of zero or less, draws nothing but still succeeds.
  if (!ClipToBuffer(dst, x, y, w, h) || alpha <= 0) return true;
  const WORD pixel = ColorToPixel(colour);
  for (int row = 0; row < h; ++row) {
    WORD* p = dst.Row16(y + row) + x;
    // An alpha of 255 or more writes the pixel as it is; lower alphas blend it into what is
    // already there.
    if (alpha >= 255) {
      for (int i = 0; i < w; ++i) p[i] = pixel;
    } else {
      for (int i = 0; i < w; ++i) p[i] = BlendPixel(p[i], pixel, static_cast<unsigned>(alpha));
    }
  }
  return true;
}
