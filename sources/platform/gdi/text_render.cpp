#include "text_render.h"

#include "plain_fill.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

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

// One row of the glyph's coverage over [left, right) of a surface row, the glyph's corner at
// column gx.
template <class Format>
void BlendRow(typename Format::Pixel* row, const BYTE* cov, int gx, int left, int right, COLORREF color,
              typename Format::Pixel solid, BlendMemo<typename Format::Pixel>& memo) {
  for (int px = left; px < right; ++px) {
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

// The glyph's coverage over `area` of the surface, the glyph's corner at (gx, gy).
template <class Format>
void BlendGlyph(Surface& s, const Glyph& g, int gx, int gy, const RECT& area, COLORREF color,
                BlendMemo<typename Format::Pixel>& memo) {
  using Pixel = typename Format::Pixel;
  const Pixel solid = Format::Encode(color);
  for (int py = area.top; py < area.bottom; ++py) {
    const BYTE* cov = g.coverage.data() + static_cast<size_t>(py - gy) * g.width;
    BlendRow<Format>(reinterpret_cast<Pixel*>(s.Row(py)), cov, gx, area.left, area.right, color, solid, memo);
  }
}

// Glyphs already blended in one colour over one plain background: lists and labels draw the
// same few glyphs over the same background again and again, and copying a blended row costs
// far less than blending it. Kept per thread, so drawing takes no lock; bounded in size.
struct InkKey {
  uint64_t face = 0;
  char32_t c = 0;
  COLORREF color = 0;
  WORD under = 0;
  bool operator==(const InkKey&) const = default;
};
struct InkKeyHash {
  size_t operator()(const InkKey& k) const {
    uint64_t h = k.face * 0x9E3779B97F4A7C15ull;
    h ^= (static_cast<uint64_t>(k.c) << 32 | k.color) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    h ^= static_cast<uint64_t>(k.under) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

class BlendedGlyphs {
 public:
  // The glyph's pixels over `under`; valid until the next call.
  const std::vector<WORD>& Of(const FontFace& face, char32_t c, const Glyph& g, COLORREF color, WORD under) {
    const InkKey key{face.Serial(), c, color, under};
    if (auto it = kept_.find(key); it != kept_.end()) return it->second;
    if (bytes_ > kMostBytes) {
      kept_.clear();
      bytes_ = 0;
    }
    std::vector<WORD>& ink = kept_[key];
    ink.assign(g.coverage.size(), under);
    BlendMemo<WORD> memo;
    for (int y = 0; y < g.height; ++y)
      BlendRow<Rgb565Pixels>(ink.data() + static_cast<size_t>(y) * g.width, g.coverage.data() + static_cast<size_t>(y) * g.width,
                             0, 0, g.width, color, ToRgb565(color), memo);
    bytes_ += ink.size() * sizeof(WORD) + sizeof(InkKey) + 64;
    return ink;
  }

 private:
  static constexpr size_t kMostBytes = size_t{2} << 20;
  std::unordered_map<InkKey, std::vector<WORD>, InkKeyHash> kept_;
  size_t bytes_ = 0;
};

thread_local BlendedGlyphs t_blended;

// Glyph rows are short and these run for every row of every glyph: eight or four pixels at a
// time in fixed-size moves the compiler keeps in registers, the last group overlapping the one
// before rather than going pixel by pixel.
using EightPixels = WORD __attribute__((vector_size(16)));

// Whether a run of 16-bit pixels is all one value. Long runs (whole text lines) are compared
// with a row of that value kept while the value stays the same: the library's compare wins
// there.
// A row of `count` pixels of `value`, kept per thread while the value stays the same. Callers
// checking many rows take it once: a thread-local lookup from a shared library is a call.
const WORD* PlainRow(size_t count, WORD value) {
  thread_local std::vector<WORD> plain;
  if (plain.size() < count || plain[0] != value) plain.assign(std::max(count, plain.size()), value);
  return plain.data();
}

bool AllPixelsAre(const WORD* pixels, size_t count, WORD value) {
  constexpr size_t kLongRun = 64;
  if (count >= kLongRun) return std::memcmp(pixels, PlainRow(count, value), count * sizeof(WORD)) == 0;
  if (count >= 8) {
    const EightPixels want = EightPixels{} + value;
    EightPixels differs{};
    for (size_t i = 0;; i += 8) {
      EightPixels run;
      std::memcpy(&run, pixels + std::min(i, count - 8), sizeof run);
      differs |= run ^ want;
      if (i + 8 >= count) break;
    }
    uint64_t halves[2];
    std::memcpy(halves, &differs, sizeof halves);
    return (halves[0] | halves[1]) == 0;
  }
  if (count >= 4) {
    const uint64_t want = value * 0x0001000100010001ull;
    uint64_t first, last;
    std::memcpy(&first, pixels, sizeof first);
    std::memcpy(&last, pixels + count - 4, sizeof last);
    return ((first ^ want) | (last ^ want)) == 0;
  }
  for (size_t i = 0; i < count; ++i)
    if (pixels[i] != value) return false;
  return true;
}

// Whether every pixel of `area` is `under`.
bool AreaIsPlain(const Surface& s, const RECT& area, WORD under) {
  const size_t count = static_cast<size_t>(area.right - area.left);
  for (int y = area.top; y < area.bottom; ++y)
    if (!AllPixelsAre(reinterpret_cast<const WORD*>(s.Row(y)) + area.left, count, under)) return false;
  return true;
}

// Copies pixels between rows that do not overlap.
void CopyPixels(WORD* to, const WORD* from, size_t count) {
  if (count >= 8) {
    for (size_t i = 0;; i += 8) {
      const size_t at = std::min(i, count - 8);
      EightPixels run;
      std::memcpy(&run, from + at, sizeof run);
      std::memcpy(to + at, &run, sizeof run);
      if (i + 8 >= count) break;
    }
  } else if (count >= 4) {
    uint64_t first, last;
    std::memcpy(&first, from, sizeof first);
    std::memcpy(&last, from + count - 4, sizeof last);
    std::memcpy(to, &first, sizeof first);
    std::memcpy(to + count - 4, &last, sizeof last);
  } else {
    for (size_t i = 0; i < count; ++i) to[i] = from[i];
  }
}

// A 16-bit glyph drawn over a background of one colour is a copy of rows blended before;
// anything else under it (another glyph's edge, a picture) is blended pixel by pixel.
void DrawGlyph565(Surface& s, const FontFace& face, char32_t c, const Glyph& g, int gx, int gy, const RECT& area,
                  COLORREF color, std::unique_ptr<BlendMemo<WORD>>& memo) {
  const size_t count = static_cast<size_t>(area.right - area.left);
  const WORD under = reinterpret_cast<const WORD*>(s.Row(area.top))[area.left];
  if (!AreaIsPlain(s, area, under)) {
    if (!memo) memo = std::make_unique<BlendMemo<WORD>>();
    return BlendGlyph<Rgb565Pixels>(s, g, gx, gy, area, color, *memo);
  }
  const std::vector<WORD>& ink = t_blended.Of(face, c, g, color, under);
  for (int py = area.top; py < area.bottom; ++py)
    CopyPixels(reinterpret_cast<WORD*>(s.Row(py)) + area.left,
               ink.data() + static_cast<size_t>(py - gy) * g.width + (area.left - gx), count);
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

// Whole lines already drawn over a plain background: list rows and labels are drawn again and
// again with the same words, and copying a line's rows costs far less than placing each glyph.
// A line is drawn once on a scratch surface of that background with the same glyph by glyph
// blending as on the screen, so the copy is what drawing it there gives. Kept per thread, one
// background per line, bounded in size.
struct LineKey {
  uint64_t face = 0;
  COLORREF color = 0;
  std::u16string text;
  bool operator==(const LineKey&) const = default;
};
struct LineKeyHash {
  size_t operator()(const LineKey& k) const {
    return std::hash<std::u16string>{}(k.text) ^ static_cast<size_t>(k.face * 0x9E3779B97F4A7C15ull) ^
           static_cast<size_t>(k.color * 0xC2B2AE3D27D4EB4Full);
  }
};
struct LineInk {
  WORD under = 0;
  RECT box{0, 0, 0, 0};  // from the pen's start on the baseline
  std::vector<WORD> pixels;  // the box, row by row
};

constexpr LONG kMostLinePixels = 1 << 16;

// Where the glyphs of a line lie, from the pen's start on the baseline; empty when none shows.
RECT LineBox(FontFace& face, const WCHAR* text, int count) {
  RECT box{0, 0, 0, 0};
  int pen = 0;
  for (int i = 0; i < count;) {
    int units = 1;
    const Glyph& g = face.GlyphOf(CodePointAt(text, count, i, &units));
    if (g.width && g.height) {
      const RECT glyph{pen + g.left, -g.top, pen + g.left + g.width, -g.top + g.height};
      box = IsRectEmpty(&box) ? glyph
                              : RECT{std::min(box.left, glyph.left), std::min(box.top, glyph.top),
                                     std::max(box.right, glyph.right), std::max(box.bottom, glyph.bottom)};
    }
    pen += g.advance;
    i += units;
  }
  return box;
}

class BlendedLines {
 public:
  // The line kept for `key`, with whatever background it was drawn over; null when none is.
  const LineInk* Find(const LineKey& key) const {
    auto it = kept_.find(key);
    return it == kept_.end() ? nullptr : &it->second;
  }
  // The line over `under`, drawn now if it was not kept with that background.
  const LineInk& Of(const LineKey& key, FontFace& face, const WCHAR* text, int count, const RECT& box, WORD under) {
    auto it = kept_.find(key);
    if (it != kept_.end() && it->second.under == under) return it->second;
    if (it == kept_.end() && bytes_ > kMostBytes) {
      kept_.clear();
      bytes_ = 0;
    }
    const COLORREF color = key.color;
    LineInk& ink = it != kept_.end() ? it->second : kept_[key];
    bytes_ -= std::min(bytes_, ink.pixels.size() * sizeof(WORD));
    Draw(face, text, count, box, under, color, &ink);
    bytes_ += ink.pixels.size() * sizeof(WORD) + sizeof(LineKey) + static_cast<size_t>(count) * sizeof(WCHAR) + 64;
    return ink;
  }

 private:
  static void Draw(FontFace& face, const WCHAR* text, int count, const RECT& box, WORD under, COLORREF color,
                   LineInk* ink);
  static constexpr size_t kMostBytes = size_t{4} << 20;
  std::unordered_map<LineKey, LineInk, LineKeyHash> kept_;
  size_t bytes_ = 0;
};

thread_local BlendedLines t_lines;

bool IsXrgb32(const Surface& s) {
  return s.bpp == 32 && s.red.mask == 0xFF0000 && s.green.mask == 0xFF00 && s.blue.mask == 0xFF;
}

void BlendedLines::Draw(FontFace& face, const WCHAR* text, int count, const RECT& box, WORD under, COLORREF color,
                        LineInk* ink) {
  Surface scratch;
  DescribeRgb565(box.right - box.left, box.bottom - box.top, &scratch);
  scratch.bottomUp = false;
  if (!scratch.storage.AllocateZeroed(scratch.ByteSize())) throw std::bad_alloc();
  scratch.bits = scratch.storage.data();
  FillRaw(scratch, RECT{0, 0, scratch.width, scratch.height}, under);
  std::unique_ptr<BlendMemo<WORD>> memo;
  int pen = -box.left;
  for (int i = 0; i < count;) {
    int units = 1;
    const char32_t c = CodePointAt(text, count, i, &units);
    const Glyph& g = face.GlyphOf(c);
    if (g.width && g.height) {
      const int gx = pen + g.left, gy = -g.top - box.top;
      DrawGlyph565(scratch, face, c, g, gx, gy, RECT{gx, gy, gx + g.width, gy + g.height}, color, memo);
    }
    pen += g.advance;
    i += units;
  }
  ink->under = under;
  ink->box = box;
  ink->pixels.resize(static_cast<size_t>(scratch.width) * scratch.height);
  for (int y = 0; y < scratch.height; ++y)
    std::memcpy(ink->pixels.data() + static_cast<size_t>(y) * scratch.width, scratch.Row(y),
                static_cast<size_t>(scratch.width) * sizeof(WORD));
}

// A line of one colour over a plain background, copied from the line drawn before; false when
// anything else lies under it, and the glyphs are then drawn one by one.
bool CopyLine(const Target& t, const RECT& clip, int startX, int baseline, FontFace& face, const WCHAR* text, int count,
              COLORREF color) {
  Surface& s = t.bitmap->surface;
  // The key's text keeps its room between calls: looking a line up allocates nothing.
  thread_local LineKey key;
  key.face = face.Serial();
  key.color = color;
  key.text.assign(text, static_cast<size_t>(count));
  const LineInk* kept = t_lines.Find(key);
  const RECT box = kept ? kept->box : LineBox(face, text, count);
  if (IsRectEmpty(&box)) return true;  // nothing that shows
  if (static_cast<LONG>(box.right - box.left) * (box.bottom - box.top) > kMostLinePixels) return false;
  RECT placed = box, area;
  OffsetRect(&placed, startX, baseline);
  if (!IntersectRect(&area, &placed, &clip)) return true;  // all of it clipped away
  const WORD under = reinterpret_cast<const WORD*>(s.Row(area.top))[area.left];
  const size_t width = static_cast<size_t>(area.right - area.left), rowBytes = width * sizeof(WORD);
  const size_t inkWidth = static_cast<size_t>(box.right - box.left);
  auto inkRow = [&](const LineInk& ink, int y) {
    return ink.pixels.data() + static_cast<size_t>(y - placed.top) * inkWidth + (area.left - placed.left);
  };
  // Right after a fill of this colour (a list's row), the background is known without reading it.
  const bool knownPlain = plain_fill::KnownPlain(t, area, under);
  if (!kept || kept->under != under) {
    // Checked whole before the line is drawn for this background: a line over a picture is not
    // drawn on the side only to be thrown away.
    if (!knownPlain && !AreaIsPlain(s, area, under)) return false;
    const LineInk& ink = t_lines.Of(key, face, text, count, box, under);
    for (int y = area.top; y < area.bottom; ++y)
      std::memcpy(reinterpret_cast<WORD*>(s.Row(y)) + area.left, inkRow(ink, y), rowBytes);
    plain_fill::Covered(t, area);
    return true;
  }
  if (knownPlain) {
    for (int y = area.top; y < area.bottom; ++y)
      std::memcpy(reinterpret_cast<WORD*>(s.Row(y)) + area.left, inkRow(*kept, y), rowBytes);
    plain_fill::Covered(t, area);
    return true;
  }
  // The usual case, a line kept over this background: each row is checked and copied while it
  // is in the cache. A row that is not plain puts back the rows copied before it, which were all
  // `under`, and the glyphs are then drawn one by one as if nothing had been copied.
  const WORD* plain = PlainRow(width, under);
  for (int y = area.top; y < area.bottom; ++y) {
    WORD* to = reinterpret_cast<WORD*>(s.Row(y)) + area.left;
    if (std::memcmp(to, plain, rowBytes) != 0) {
      for (int back = area.top; back < y; ++back) std::memcpy(reinterpret_cast<WORD*>(s.Row(back)) + area.left, plain, rowBytes);
      return false;
    }
    std::memcpy(to, inkRow(*kept, y), rowBytes);
  }
  plain_fill::Covered(t, area);
  return true;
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
  for (int i = 0; i < count;) {
    int units = 1;
    width += face.Advance(CodePointAt(text, count, i, &units));
    i += units;
  }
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
  std::unique_ptr<BlendMemo<WORD>> memo565;  // made when first needed: most glyphs need none
  std::unique_ptr<BlendMemo<DWORD>> memo32;
  if (rgb565 && underlined.empty() && !m.underline && !m.strikeOut &&
      CopyLine(target, clip, penX, baseline, face, text, count, color))
    return;
  plain_fill::Forget();  // glyphs blended one by one, which the thread's note of a fill can't follow
  const int ulTop = baseline + m.underlinePosition - m.underlineThickness / 2;
  for (int i = 0; i < count;) {
    int units = 1;
    char32_t c = CodePointAt(text, count, i, &units);
    const Glyph& g = face.GlyphOf(c);
    const int gx = penX + g.left, gy = baseline - g.top;
    if (g.width && gx < clip.right && gx + g.width > clip.left && gy < clip.bottom && gy + g.height > clip.top) {
      const RECT area{std::max(gx, static_cast<int>(clip.left)), std::max(gy, static_cast<int>(clip.top)),
                      std::min(gx + g.width, static_cast<int>(clip.right)), std::min(gy + g.height, static_cast<int>(clip.bottom))};
      if (rgb565) DrawGlyph565(s, face, c, g, gx, gy, area, color, memo565);
      else if (xrgb32) {
        if (!memo32) memo32 = std::make_unique<BlendMemo<DWORD>>();
        BlendGlyph<Xrgb32Pixels>(s, g, gx, gy, area, color, *memo32);
      }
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
