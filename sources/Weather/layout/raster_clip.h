// The clips shared by the raster operations: of those that read a source (or a mask used as the
// source), and of those that only change the destination.
#pragma once

#include "bitmap_buffer.h"

#include <algorithm>

namespace qor::layout {

struct ClipRect {
  int x, y, w, h, sx, sy;
};

enum class ClipResult { kDraw, kEmpty, kRefused };

// A negative destination start moves the source start by the same amount; a source start that
// is still negative refuses; the size is cut to what both buffers hold.
inline ClipResult ClipToSource(const CBitmapBuffer& dst, const CBitmapBuffer& src, ClipRect& r) {
  if (r.x < 0) {
    r.sx -= r.x;
    r.w += r.x;
    r.x = 0;
  }
  if (r.y < 0) {
    r.sy -= r.y;
    r.h += r.y;
    r.y = 0;
  }
  if (r.sx < 0 || r.sy < 0) return ClipResult::kRefused;
  r.w = std::min({r.w, src.GetWidth() - r.sx, dst.GetWidth() - r.x});
  r.h = std::min({r.h, src.GetHeight() - r.sy, dst.GetHeight() - r.y});
  return (r.w <= 0 || r.h <= 0) ? ClipResult::kEmpty : ClipResult::kDraw;
}

// Cuts a rectangle to the buffer; false when nothing is left.
inline bool ClipToBuffer(const CBitmapBuffer& buffer, int& x, int& y, int& w, int& h) {
  if (x < 0) {
    w += x;
    x = 0;
  }
  if (y < 0) {
    h += y;
    y = 0;
  }
  w = std::min(w, buffer.GetWidth() - x);
  h = std::min(h, buffer.GetHeight() - y);
  return w > 0 && h > 0;
}

inline bool MaskCovers(const CBitmapBuffer& mask, const ClipRect& r) {
  return mask.GetWidth() >= r.sx + r.w && mask.GetHeight() >= r.sy + r.h;
}

// Mask readers by column.
inline unsigned MaskBit(const BYTE* row, int column) {
  return (row[column >> 3] >> (7 - (column & 7))) & 1u;
}
inline unsigned MaskNibble(const BYTE* row, int column) {
  const BYTE b = row[column >> 1];
  return (column & 1) ? (b & 0x0Fu) : (b >> 4);
}

}  // namespace qor::layout
