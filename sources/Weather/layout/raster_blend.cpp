// Source pixels and plain colours through 1, 4 or 8-bit masks at a global alpha. Where the
// processor has wide vector units a blend row is mixed straight from its mask bits; otherwise
// each row is turned into coverages of 256 first (opaque = 256, transparent = 0), then mixed in
// one pass.
#include "bitmap_buffer.h"
#include "blend_span.h"
#include "pixel565.h"
#include "raster_blend_rows.h"
#include "raster_clip.h"

#include <algorithm>
#include <cstring>
#include <optional>

using namespace qor::layout;

namespace {

// Coverage of a mask row from column mx, n columns, at the global alpha (1-255).
QOR_VECTOR_LOOP void Coverage8Loop(const BYTE* m, int mx, int n, unsigned alpha, uint16_t* a) {
  m += mx;
  if (alpha == 255) {
    for (int i = 0; i < n; ++i) a[i] = static_cast<uint16_t>(m[i] + (m[i] == 255));
  } else {
    const uint16_t scale = static_cast<uint16_t>(alpha);  // m x alpha < 65536: 16 bits suffice
    for (int i = 0; i < n; ++i) a[i] = static_cast<uint16_t>(static_cast<uint16_t>(m[i] * scale) >> 8);
  }
}

// Coverages of both pixels of every mask byte, for one alpha.
struct NibblePairs {
  uint16_t pair[256][2];
  explicit NibblePairs(unsigned alpha) {
    // alpha 255: (d x (16 - v) + s x v) / 16 is the blend at 16 v of 256
    uint16_t level[16];
    for (unsigned v = 0; v < 16; ++v)
      level[v] = static_cast<uint16_t>(alpha == 255 ? (v == 15 ? 256 : v * 16) : (v * alpha) / 16);
    for (unsigned b = 0; b < 256; ++b) {
      pair[b][0] = level[b >> 4];
      pair[b][1] = level[b & 0x0F];
    }
  }
};

void Coverage4(const NibblePairs& table, const BYTE* m, int mx, int n, uint16_t* a) {
  int i = 0;
  if (mx & 1) a[i++] = table.pair[m[mx >> 1]][1];  // an odd start takes the low nibble first
  const BYTE* p = m + ((mx + i) >> 1);
  for (; i + 1 < n; i += 2, ++p) std::memcpy(a + i, table.pair[*p], sizeof(uint16_t) * 2);
  if (i < n) a[i] = table.pair[*p][0];  // an odd end takes the high nibble of the last byte
}

// The eight pixels of every 1-bit mask byte, most significant bit first, as all-ones or zero.
struct BitPatterns {
  uint16_t bits[256][8];
  constexpr BitPatterns() : bits() {
    for (unsigned b = 0; b < 256; ++b)
      for (unsigned k = 0; k < 8; ++k) bits[b][k] = ((b >> (7 - k)) & 1u) ? 0xFFFF : 0;
  }
};
constexpr BitPatterns kBitPatterns;

QOR_VECTOR_LOOP void Coverage1Loop(const BYTE* m, int mx, int n, unsigned alpha, uint16_t* a) {
  const uint16_t on = static_cast<uint16_t>(alpha == 255 ? 256 : alpha);
  int i = 0;
  for (; i < n && ((mx + i) & 7); ++i) a[i] = static_cast<uint16_t>(MaskBit(m, mx + i) * on);
  const BYTE* p = m + ((mx + i) >> 3);
  for (; i + 8 <= n; i += 8, ++p) {
    const uint16_t* pattern = kBitPatterns.bits[*p];
    for (int k = 0; k < 8; ++k) a[i + k] = static_cast<uint16_t>(pattern[k] & on);
  }
  for (; i < n; ++i) a[i] = static_cast<uint16_t>(MaskBit(m, mx + i) * on);
}

void Coverage(int maskBpp, const NibblePairs* nibbles, const BYTE* m, int mx, int n, unsigned alpha,
              uint16_t* a) {
  if (maskBpp == 8) {
    OnWidestUnits<Coverage8Loop>(m, mx, n, alpha, a);
  } else if (maskBpp == 4) {
    Coverage4(*nibbles, m, mx, n, a);
  } else {
    OnWidestUnits<Coverage1Loop>(m, mx, n, alpha, a);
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
  if (const BlendRowFunction wide = WideBlendRow(maskBpp, a)) {
    for (int row = 0; row < r.h; ++row)
      wide(dst.Row16(r.y + row) + r.x, src.Row16(r.sy + row) + r.sx, mask.Row(r.sy + row), r.sx, r.w, a);
    return true;
  }
  std::optional<NibblePairs> nibbles;
  if (maskBpp == 4) nibbles.emplace(a);
  uint16_t coverage[kSpanChunk];
  for (int row = 0; row < r.h; ++row) {
    WORD* d = dst.Row16(r.y + row) + r.x;
    const WORD* s = src.Row16(r.sy + row) + r.sx;
    const BYTE* m = mask.Row(r.sy + row);
    for (int done = 0; done < r.w; done += kSpanChunk) {
      const int n = std::min(kSpanChunk, r.w - done);
      Coverage(maskBpp, nibbles ? &*nibbles : nullptr, m, r.sx + done, n, a, coverage);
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
      Coverage(mask.m_bpp, nullptr, m, r.sx + done, n, a, coverage);
      BlendColourSpan(d + done, pixel, coverage, n);
    }
  }
  return true;
}
