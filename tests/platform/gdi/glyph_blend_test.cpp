// Text on 16-bit surfaces reuses glyphs and whole lines blended before over plain backgrounds. Whatever was
// drawn before, each pixel must be what blending gives: the same text drawn on a 32-bit
// surface, which blends every pixel afresh, is the reference (its backgrounds are colours that
// 16 bits hold exactly, so the two agree to the last bit once the 32-bit pixel is narrowed; no
// text is drawn over other text, which 16 bits would hold less exactly).
#include "gdi_test_support.h"

#include <gtest/gtest.h>

#include <string>

using qor::test::MemoryCanvas;

namespace {

constexpr int kWidth = 240;
constexpr int kHeight = 210;

struct Draw {
  const char* what;
  COLORREF background;  // painted first over `under`, unless it is CLR_INVALID
  RECT under;
  COLORREF text;
  const char16_t* letters;
  POINT at;
  int right = kWidth;  // of the cell the text is clipped to
};

HBITMAP Make32(void** bits) {
  qor::test::DibInfo info = qor::test::MakeInfo(kWidth, kHeight, 32);
  return CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, bits, nullptr, 0);
}

WORD Narrowed(DWORD xrgb) {
  return static_cast<WORD>((((xrgb >> 16) & 0xFF) >> 3) << 11 | (((xrgb >> 8) & 0xFF) >> 2) << 5 | ((xrgb & 0xFF) >> 3));
}

void Apply(HDC dc, const Draw& d) {
  if (d.background != CLR_INVALID) {
    HBRUSH brush = CreateSolidBrush(d.background);
    FillRect(dc, &d.under, brush);
    DeleteObject(brush);
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, d.text);
  RECT cell{d.at.x, d.at.y, d.right, kHeight};
  DrawTextW(dc, d.letters, -1, &cell, DT_SINGLELINE | DT_NOPREFIX);
}

TEST(GlyphBlending, ReusedGlyphsMatchGlyphsBlendedAfresh) {
  LOGFONTW lf{};
  lf.lfHeight = -28;
  HFONT font = CreateFontIndirectW(&lf);
  const Draw draws[] = {
      {"dark text on white", RGB(255, 255, 255), {0, 0, kWidth, kHeight}, RGB(20, 40, 60), u"Wave 0123", {4, 2}},
      {"the same glyphs again", CLR_INVALID, {}, RGB(20, 40, 60), u"0123 Wave", {4, 34}},
      {"the same glyphs in another colour", CLR_INVALID, {}, RGB(200, 30, 90), u"Wave", {4, 66}},
      {"the same glyphs on black", RGB(0, 0, 0), {120, 0, kWidth, 50}, RGB(200, 30, 90), u"Wave", {124, 2}},
      {"on a background split down a glyph", RGB(255, 0, 0), {170, 50, kWidth, kHeight}, RGB(20, 40, 60), u"Wave",
       {150, 60}},
      {"the first line again", CLR_INVALID, {}, RGB(20, 40, 60), u"Wave 0123", {4, 100}},
      {"the first line again, cut by its cell", CLR_INVALID, {}, RGB(20, 40, 60), u"Wave 0123", {30, 134}, 90},
      // Kept over white, found plain in its first rows and not below them: what was copied
      // is put back and the glyphs are blended one by one.
      {"the first line again over a colour that starts below its top", RGB(255, 0, 0), {0, 185, kWidth, kHeight},
       RGB(20, 40, 60), u"Wave 0123", {4, 170}},
  };
  void* bits16 = nullptr;
  void* bits32 = nullptr;
  MemoryCanvas narrow(MemoryCanvas::Make565(kWidth, kHeight, &bits16));
  MemoryCanvas wide(Make32(&bits32));
  ASSERT_TRUE(bits16 && bits32);
  HGDIOBJ oldNarrow = SelectObject(narrow.dc(), font);
  HGDIOBJ oldWide = SelectObject(wide.dc(), font);
  for (const Draw& d : draws) {
    SCOPED_TRACE(d.what);
    Apply(narrow.dc(), d);
    Apply(wide.dc(), d);
    int wrong = 0, inked = 0;
    for (int y = 0; y < kHeight; ++y) {
      // Both are bottom-up DIBs: the rows run the same way.
      const auto* row16 = static_cast<const WORD*>(bits16) + static_cast<size_t>(y) * kWidth;
      const auto* row32 = static_cast<const DWORD*>(bits32) + static_cast<size_t>(y) * kWidth;
      for (int x = 0; x < kWidth; ++x) {
        if (row16[x] != Narrowed(row32[x])) ++wrong;
        if (row16[x] != 0xFFFF) ++inked;
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(inked, 0);
  }
  SelectObject(narrow.dc(), oldNarrow);
  SelectObject(wide.dc(), oldWide);
  DeleteObject(font);
}

}  // namespace
