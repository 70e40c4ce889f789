/*
 * Blends a rectangle of one 16-bit 5-6-5 picture over another with a single alpha, or copies it
 * when alpha is full. BlendImages checks both pictures and clips the rectangle to them. It then
 * hands each row to BlendRow, which blends in place through BlendRowInto, and that runs the 16-bit
 * lane loop through OnWidestUnits.
 */
#include "image_blend.h"

#include "blend_span.h"
#include "raster_clip.h"

#include <cstdint>
#include <cstring>

namespace qor::layout {

// (d x (256 - a) + s x a) / 256 per channel: the floor of the signed blend without a negative
// term. Branch-free 16-bit lanes so the compiler makes vector code of it.
namespace {

QOR_VECTOR_LOOP void BlendRowLoop(WORD* out, const WORD* d, const WORD* s, int n, unsigned alpha) {
  const uint16_t a = static_cast<uint16_t>(alpha), b = static_cast<uint16_t>(256 - alpha);
  for (int i = 0; i < n; ++i) {
    const uint16_t dp = d[i], sp = s[i];
    // Red is the top five bits. With destination red 31, source red 0 and alpha 128, the sum is 31
    // x 128 = 3968 and the shift gives 15. The largest sum, 63 x 256 for green, still fits in 16
    // bits.
    const uint16_t r = static_cast<uint16_t>(static_cast<uint16_t>((dp >> 11) * b + (sp >> 11) * a) >> 8);
    const uint16_t g = static_cast<uint16_t>(static_cast<uint16_t>(((dp >> 5) & 63) * b + ((sp >> 5) & 63) * a) >> 8);
    const uint16_t bl = static_cast<uint16_t>(static_cast<uint16_t>((dp & 31) * b + (sp & 31) * a) >> 8);
    out[i] = static_cast<WORD>((r << 11) | (g << 5) | bl);
  }
}

}  // namespace

void BlendRowInto(WORD* out, const WORD* d, const WORD* s, int n, unsigned alpha) {
  OnWidestUnits<BlendRowLoop>(out, d, s, n, alpha);
}

void BlendRow(WORD* d, const WORD* s, int n, unsigned alpha) { BlendRowInto(d, d, s, n, alpha); }

void BlendImages(CBitmapBuffer& dst, int x, int y, int w, int h, const CBitmapBuffer& src, int sx,
                 int sy, int alpha) {
  if (dst.IsEmpty() || src.IsEmpty() || dst.GetBpp() != 16 || src.GetBpp() != 16) return;
  if (alpha <= 0) return;
  ClipRect r{x, y, w, h, sx, sy};
  if (ClipToSource(dst, src, r) != ClipResult::kDraw) return;
  for (int row = 0; row < r.h; ++row) {
    WORD* d = dst.Row16(r.y + row) + r.x;
    const WORD* s = src.Row16(r.sy + row) + r.sx;
    // Full alpha copies the row, and memmove also copes with source and destination rows that
    // overlap.
    if (alpha >= 255) {
      std::memmove(d, s, static_cast<size_t>(r.w) * sizeof(WORD));
    } else {
      BlendRow(d, s, r.w, static_cast<unsigned>(alpha));
    }
  }
}

}  // namespace qor::layout
