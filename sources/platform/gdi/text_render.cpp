#include "text_render.h"

#include <algorithm>

namespace qor::gdi {
namespace {

inline BYTE Mix(int from, int to, int coverage) { return static_cast<BYTE>((to * coverage + from * (255 - coverage) + 127) / 255); }

void FillSpan(Surface& s, const RECT& clip, int left, int top, int right, int bottom, DWORD raw) {
  RECT r{left, top, right, bottom}, c;
  if (IntersectRect(&c, &r, &clip)) FillRaw(s, c, raw);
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
  const int ulTop = baseline + m.underlinePosition - m.underlineThickness / 2;
  for (int i = 0; i < count;) {
    int units = 1;
    char32_t c = CodePointAt(text, count, i, &units);
    const Glyph& g = face.GlyphOf(c);
    const int gx = penX + g.left, gy = baseline - g.top;
    if (g.width && gx < clip.right && gx + g.width > clip.left && gy < clip.bottom && gy + g.height > clip.top) {
      const int x0 = std::max(gx, static_cast<int>(clip.left)), x1 = std::min(gx + g.width, static_cast<int>(clip.right));
      const int y0 = std::max(gy, static_cast<int>(clip.top)), y1 = std::min(gy + g.height, static_cast<int>(clip.bottom));
      for (int py = y0; py < y1; ++py) {
        const BYTE* cov = g.coverage.data() + static_cast<size_t>(py - gy) * g.width;
        for (int px = x0; px < x1; ++px) {
          int a = cov[px - gx];
          if (!a) continue;
          if (a == 255) {
            PutRaw(s, px, py, solid);
          } else {
            COLORREF under = GetColor(s, px, py);
            PutColor(s, px, py, RGB(Mix(GetRValue(under), GetRValue(color), a), Mix(GetGValue(under), GetGValue(color), a),
                                    Mix(GetBValue(under), GetBValue(color), a)));
          }
        }
      }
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
