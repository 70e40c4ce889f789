// Block transfers and fills. Raster operations work on the destination's pixel values, as the
// device does (on palette indexes for 1/4/8 bpp); a monochrome source takes the DC's text
// colour for 0 bits and its background colour for 1 bits.
#include "gdi_objects.h"
#include "plain_fill.h"

#include <win/kernel.h>

#include <cstring>

using namespace qor::gdi;

namespace {

// Compares each truth-table bit (bits 16 to 23 of the rop) with the one two places higher, whose
// index differs only in the source bit (index = pat<<2 | src<<1 | dst, as in Apply); any
// difference means the result depends on the source. For PATCOPY's table 0xF0: (0xF0 >> 2) ^ 0xF0
// = 0xCC, and 0xCC & 0x33 = 0, so no source is needed.
bool UsesSource(DWORD rop) { return ((rop >> 2) ^ rop) & 0x330000; }
// Same test with a shift of 4, which pairs entries differing only in the pattern bit. For
// SRCCOPY's table 0xCC: (0xCC >> 4) ^ 0xCC = 0xC0, and 0xC0 & 0x0F = 0, so no brush is read.
bool UsesPattern(DWORD rop) { return ((rop >> 4) ^ rop) & 0x0F0000; }

// Works on whole raw pixel values, so bits above the pixel width can come out set; callers mask
// the result with PixelMask.
DWORD Apply(DWORD rop, DWORD src, DWORD dst, DWORD pat) {
  switch (rop) {
    case SRCCOPY: return src;
    case SRCPAINT: return src | dst;
    case SRCAND: return src & dst;
    case SRCINVERT: return src ^ dst;
    case SRCERASE: return src & ~dst;
    case NOTSRCCOPY: return ~src;
    case NOTSRCERASE: return ~(src | dst);
    case MERGEPAINT: return ~src | dst;
    case PATCOPY: return pat;
    case PATINVERT: return pat ^ dst;
    case DSTINVERT: return ~dst;
    case BLACKNESS: return 0;
    case WHITENESS: return 0xFFFFFFFFu;
    default: {
      // Any other ternary operation, bit by bit from its truth table.
      BYTE table = static_cast<BYTE>(rop >> 16);
      DWORD out = 0;
      for (int bit = 0; bit < 32; ++bit) {
        // Picks the table bit for this bit position; for pat=1, src=0, dst=1 the index is 5.
        int index = (((pat >> bit) & 1) << 2) | (((src >> bit) & 1) << 1) | ((dst >> bit) & 1);
        out |= static_cast<DWORD>((table >> index) & 1) << bit;
      }
      return out;
    }
  }
}

// The 32 bpp case is separate because shifting 1u by 32 is undefined; for 4 bpp the mask is 0xF.
DWORD PixelMask(int bpp) { return bpp >= 32 ? 0xFFFFFFFFu : ((1u << bpp) - 1); }

// When this holds, a raw pixel means the same colour on both surfaces, so it can be copied without
// decoding.
bool SameFormat(const Surface& a, const Surface& b) {
  if (a.bpp != b.bpp) return false;
  if (a.bpp <= 8) return a.colors.size() == b.colors.size() &&
                         std::memcmp(a.colors.data(), b.colors.data(), a.colors.size() * sizeof(RGBQUAD)) == 0;
  return a.red.mask == b.red.mask && a.green.mask == b.green.mask && a.blue.mask == b.blue.mask;
}

// Where a white WHITENESS lands: all bits set means white in every format but the palette ones.
DWORD WhiteOf(const Surface& s) { return s.bpp <= 8 ? EncodeColor(s, RGB(255, 255, 255)) : PixelMask(s.bpp); }

}  // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
  auto dc = LookupDc(dest);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Target dt;
  if (!ResolveTarget(*dc, &dt)) return FALSE;
  // Checked only after the target resolves, so an empty blit on a bad DC still fails.
  if (width <= 0 || height <= 0) return TRUE;
  // The source DC is only looked up when the rop reads it, which lets PatBlt pass a null source.
  const bool needsSource = UsesSource(rop);
  Target st;
  std::shared_ptr<DcObject> sdc;
  if (needsSource) {
    sdc = LookupDc(source);
    if (!sdc || !ResolveTarget(*sdc, &st)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  // Clip the destination, moving the source with it; then clip against the source's surface.
  RECT d{x + dt.origin.x, y + dt.origin.y, x + dt.origin.x + width, y + dt.origin.y + height};
  RECT clipped;
  // Nothing visible is not an error.
  if (!IntersectRect(&clipped, &d, &dt.clip)) return TRUE;
  int srcX = 0, srcY = 0;
  if (needsSource) {
    // The source moves by what the clip trimmed off the destination: with x = -3 and a clip
    // starting at 0, the source starts 3 pixels further in.
    srcX = sx + st.origin.x + (clipped.left - d.left);
    srcY = sy + st.origin.y + (clipped.top - d.top);
    RECT s{srcX, srcY, srcX + (clipped.right - clipped.left), srcY + (clipped.bottom - clipped.top)};
    RECT sc;
    if (!IntersectRect(&sc, &s, &st.clip)) return TRUE;
    // Trimming the source trims the destination by the same amounts, so both rectangles stay the
    // same size.
    clipped.left += sc.left - s.left;
    clipped.top += sc.top - s.top;
    clipped.right -= s.right - sc.right;
    clipped.bottom -= s.bottom - sc.bottom;
    srcX = sc.left;
    srcY = sc.top;
  }
  Surface& ds = dt.bitmap->surface;
  const int w = clipped.right - clipped.left, h = clipped.bottom - clipped.top;

  DWORD pattern = 0;
  if (UsesPattern(rop)) {
    COLORREF color = 0;
    // A brush with no colour is treated as white.
    if (!BrushColor(dc->state.brush, &color)) color = RGB(255, 255, 255);
    pattern = EncodeColor(ds, color);
  }

  if (!needsSource) {
    const DWORD mask = PixelMask(ds.bpp);
    // These three give one value for every pixel, so the area is filled without reading the
    // destination.
    if (rop == BLACKNESS || rop == WHITENESS || rop == PATCOPY) {
      DWORD value = rop == BLACKNESS ? EncodeColor(ds, 0) : rop == WHITENESS ? WhiteOf(ds) : pattern;
      FillRaw(ds, clipped, value);
      return TRUE;
    }
    for (int row = clipped.top; row < clipped.bottom; ++row)
      for (int col = clipped.left; col < clipped.right; ++col)
        PutRaw(ds, col, row, Apply(rop, 0, GetRaw(ds, col, row), pattern) & mask);
    return TRUE;
  }

  const Surface& ss = st.bitmap->surface;
  const bool same = SameFormat(ss, ds);
  const bool sameSurface = &ss == &ds;
  // Rows in an order that never reads a row already written when source and target overlap.
  const bool upward = sameSurface && clipped.top > srcY;
  // Copies raw bytes row by row; bpp >= 8 keeps every pixel on a byte boundary, and memmove allows
  // a row to overlap itself.
  if (rop == SRCCOPY && same && ds.bpp >= 8) {
    const size_t bytesPerPixel = static_cast<size_t>(ds.bpp / 8);
    for (int i = 0; i < h; ++i) {
      int r = upward ? h - 1 - i : i;
      std::memmove(ds.Row(clipped.top + r) + clipped.left * bytesPerPixel, ss.Row(srcY + r) + srcX * bytesPerPixel,
                   static_cast<size_t>(w) * bytesPerPixel);
    }
    return TRUE;
  }
  const DWORD mask = PixelMask(ds.bpp);
  // A 1 bpp source into a 1 bpp target is not mapped through the colours but handled like any
  // other pair of formats.
  const bool monoSource = ss.bpp == 1 && ds.bpp != 1;
  const DWORD foreground = monoSource ? EncodeColor(ds, dc->state.textColor) : 0;
  const DWORD background = monoSource ? EncodeColor(ds, dc->state.bkColor) : 0;
  std::vector<DWORD> line(static_cast<size_t>(w));
  for (int i = 0; i < h; ++i) {
    int r = upward ? h - 1 - i : i;
    for (int c = 0; c < w; ++c) {  // read the whole source row first: it may be the target row
      DWORD raw = GetRaw(ss, srcX + c, srcY + r);
      // When formats differ, each pixel goes through a COLORREF and is encoded again for the
      // target.
      line[static_cast<size_t>(c)] = monoSource ? (raw ? background : foreground)
                                     : same     ? raw
                                                : EncodeColor(ds, DecodeColor(ss, raw));
    }
    for (int c = 0; c < w; ++c) {
      int col = clipped.left + c, row = clipped.top + r;
      // SRCCOPY takes the converted source pixel without reading the destination.
      DWORD value = rop == SRCCOPY ? line[static_cast<size_t>(c)]
                                   : Apply(rop, line[static_cast<size_t>(c)], GetRaw(ds, col, row), pattern);
      PutRaw(ds, col, row, value & mask);
    }
  }
  return TRUE;
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  // Fails without setting a last error, since no source DC can be given.
  if (UsesSource(rop)) return FALSE;
  return BitBlt(hdc, x, y, width, height, nullptr, 0, 0, rop);
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  auto dc = LookupDc(hdc);
  COLORREF color = 0;
  if (!dc || !rect) return 0;
  if (!BrushColor(brush, &color)) return 1;  // a hollow brush paints nothing
  Target t;
  if (!ResolveTarget(*dc, &t)) return 0;
  RECT clipped;
  if (ClipToTarget(t, *rect, &clipped)) {
    const DWORD raw = EncodeColor(t.bitmap->surface, color);
    FillRaw(t.bitmap->surface, clipped, raw);
    plain_fill::Filled(t, clipped, raw);  // text drawn over it next need not check it
  }
  return 1;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  auto dc = LookupDc(hdc);
  if (!dc) return FALSE;
  Target t;
  if (!ResolveTarget(*dc, &t)) return FALSE;
  Surface& s = t.bitmap->surface;
  auto pen = LookupPen(dc->state.pen);
  int edge = pen && pen->style != PS_NULL ? pen->width : 0;
  COLORREF fill = 0;
  if (BrushColor(dc->state.brush, &fill)) {
    RECT inner{left + edge, top + edge, right - edge, bottom - edge}, c;
    if (ClipToTarget(t, inner, &c)) FillRaw(s, c, EncodeColor(s, fill));
  }
  if (edge) {
    DWORD raw = EncodeColor(s, pen->color);
    RECT sides[4] = {{left, top, right, top + edge},
                     {left, bottom - edge, right, bottom},
                     {left, top, left + edge, bottom},
                     {right - edge, top, right, bottom}};
    for (const RECT& side : sides) {
      RECT c;
      if (ClipToTarget(t, side, &c)) FillRaw(s, c, raw);
    }
  }
  return TRUE;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  auto dc = LookupDc(hdc);
  Target t;
  if (!dc || !ResolveTarget(*dc, &t)) return CLR_INVALID;
  POINT p{x + t.origin.x, y + t.origin.y};
  if (!PtInRect(&t.clip, p)) return CLR_INVALID;
  return GetColor(t.bitmap->surface, p.x, p.y);
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  auto dc = LookupDc(hdc);
  Target t;
  if (!dc || !ResolveTarget(*dc, &t)) return CLR_INVALID;
  POINT p{x + t.origin.x, y + t.origin.y};
  if (!PtInRect(&t.clip, p)) return CLR_INVALID;
  PutColor(t.bitmap->surface, p.x, p.y, color);
  return GetColor(t.bitmap->surface, p.x, p.y);
}
