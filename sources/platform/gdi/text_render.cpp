#include "text_render.h"

#include <algorithm>
#include <array>

namespace qor::gdi {
namespace {

inline BYTE Mix(int from, int to, int coverage) { return static_cast<BYTE>((to * coverage + from * (255 - coverage) + 127) / 255); }

void FillSpan(Surface& s, const RECT& clip, int left, int top, int right, int bottom, DWORD raw) {
  RECT r{left, top, right, bottom}, c;
  if (IntersectRect(&c, &r, &clip)) FillRaw(s, c, raw);
}

// Pixel formats blended in place without going through the general per-pixel calls.
struct Rgb565Pixels {
  using Pixel = WORD;
  [[gnu::always_inline]] static COLORREF Decode(Pixel p) { return FromRgb565(p); }
  [[gnu::always_inline]] static Pixel Encode(COLORREF c) { return ToRgb565(c); }
};
struct Xrgb32Pixels {
  using Pixel = DWORD;
  [[gnu::always_inline]] static COLORREF Decode(Pixel p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }
  [[gnu::always_inline]] static Pixel Encode(COLORREF c) {
    return (static_cast<DWORD>(GetRValue(c)) << 16) | (static_cast<DWORD>(GetGValue(c)) << 8) | GetBValue(c);
  }
};

[[gnu::always_inline]] inline COLORREF Blend(COLORREF under, COLORREF color, int a) {
  return RGB(Mix(GetRValue(under), GetRValue(color), a), Mix(GetGValue(under), GetGValue(color), a),
             Mix(GetBValue(under), GetBValue(color), a));
}

// Blended pixels remembered for one pixel underneath: text mostly lies on a plain background,
// so the same few (under, coverage) pairs come again and again along a line.
template <class Pixel>
struct BlendMemo {
  Pixel under = 0;
  unsigned generation = 0;
  std::array<unsigned, 256> stamp{};
  std::array<Pixel, 256> result{};
};

// The glyph's coverage over `area` of the surface, the glyph's corner at (gx, gy).
template <class Format>
void BlendGlyph(Surface& s, const Glyph& g, int gx, int gy, const RECT& area, COLORREF color,
                BlendMemo<typename Format::Pixel>& memo) {
  using Pixel = typename Format::Pixel;
  const Pixel solid = Format::Encode(color);
  for (int py = area.top; py < area.bottom; ++py) {
    const BYTE* cov = g.coverage.data() + static_cast<size_t>(py - gy) * g.width;
    Pixel* row = reinterpret_cast<Pixel*>(s.Row(py));
    for (int px = area.left; px < area.right; ++px) {
      const int a = cov[px - gx];
      if (!a) continue;
      if (a == 255) {
        row[px] = solid;
        continue;
      }
      if (row[px] != memo.under || memo.generation == 0) {
        memo.under = row[px];
        ++memo.generation;
      }
      if (memo.stamp[a] != memo.generation) {
        memo.stamp[a] = memo.generation;
        memo.result[a] = Format::Encode(Blend(Format::Decode(memo.under), color, a));
      }
      row[px] = memo.result[a];
    }
  }
}

void BlendGlyphAnyFormat(Surface& s, const Glyph& g, int gx, int gy, const RECT& area, COLORREF color) {
  const DWORD solid = EncodeColor(s, color);
  for (int py = area.top; py < area.bottom; ++py) {
    const BYTE* cov = g.coverage.data() + static_cast<size_t>(py - gy) * g.width;
    for (int px = area.left; px < area.right; ++px) {
      const int a = cov[px - gx];
      if (!a) continue;
      if (a == 255) PutRaw(s, px, py, solid);
      else PutColor(s, px, py, Blend(GetColor(s, px, py), color, a));
    }
  }
}

bool IsXrgb32(const Surface& s) {
  return s.bpp == 32 && s.red.mask == 0xFF0000 && s.green.mask == 0xFF00 && s.blue.mask == 0xFF;
}

}  // namespace

std::vector<int> UnitWidths(FontFace& face, const WCHAR* text, int count) {
  std::vector<int> widths(static_cast<size_t>(std::max(count, 0)), 0);
  for (int i = 0; i < count;) {
    int units = 1;
    char32_t c = CodePointAt(text, count, i, &units);
    widths[static_cast<size_t>(i)] = face.Advance(c);
    i += units;
  }
  return widths;
}

int LineWidth(FontFace& face, const WCHAR* text, int count) {
  int width = 0;
  for (int w : UnitWidths(face, text, count)) width += w;
  return width;
}

void DrawLine(const Target& target, const RECT& clip, int x, int y, FontFace& face, const WCHAR* text, int count,
              COLORREF color, const std::vector<int>& underlined) {
  Surface& s = target.bitmap->surface;
  const FontMetrics& m = face.Metrics();
  const int baseline = y + target.origin.y + m.ascent;
  int penX = x + target.origin.x;
  const DWORD solid = EncodeColor(s, color);
  const int startX = penX;
  const bool rgb565 = s.IsRgb565(), xrgb32 = IsXrgb32(s);
  BlendMemo<WORD> memo565;
  BlendMemo<DWORD> memo32;
  const int ulTop = baseline + m.underlinePosition - m.underlineThickness / 2;
  for (int i = 0; i < count;) {
    int units = 1;
    char32_t c = CodePointAt(text, count, i, &units);
    const Glyph& g = face.GlyphOf(c);
    const int gx = penX + g.left, gy = baseline - g.top;
    if (g.width && gx < clip.right && gx + g.width > clip.left && gy < clip.bottom && gy + g.height > clip.top) {
      const RECT area{std::max(gx, static_cast<int>(clip.left)), std::max(gy, static_cast<int>(clip.top)),
                      std::min(gx + g.width, static_cast<int>(clip.right)), std::min(gy + g.height, static_cast<int>(clip.bottom))};
      if (rgb565) BlendGlyph<Rgb565Pixels>(s, g, gx, gy, area, color, memo565);
      else if (xrgb32) BlendGlyph<Xrgb32Pixels>(s, g, gx, gy, area, color, memo32);
      else BlendGlyphAnyFormat(s, g, gx, gy, area, color);
    }
    if (std::find(underlined.begin(), underlined.end(), i) != underlined.end())
      FillSpan(s, clip, penX, ulTop, penX + g.advance, ulTop + m.underlineThickness, solid);
    penX += g.advance;
    i += units;
  }
  if (m.underline) FillSpan(s, clip, startX, ulTop, penX, ulTop + m.underlineThickness, solid);
  if (m.strikeOut) {
    int strike = baseline - m.ascent / 3;
    FillSpan(s, clip, startX, strike, penX, strike + m.underlineThickness, solid);
  }
}

}  // namespace qor::gdi
