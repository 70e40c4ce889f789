// Fonts and text: LOGFONT height rules, measurement that agrees with drawing, DrawText's flags
// and a pinned picture of drawn text.
#include "gdi_test_support.h"

#include "test_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using qor::test::MemoryCanvas;

namespace {

HFONT MakeFont(int height, int weight = FW_NORMAL, const char16_t* face = u"Tahoma") {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  return CreateFontIndirectW(&lf);
}

class FontCanvas : public ::testing::Test {
 protected:
  void Use(HFONT font) {
    if (font_) DeleteObject(SelectObject(canvas_.dc(), old_));
    font_ = font;
    old_ = SelectObject(canvas_.dc(), font);
  }
  void TearDown() override {
    if (font_) DeleteObject(SelectObject(canvas_.dc(), old_));
  }
  int Width(const char16_t* text) {
    SIZE size{};
    GetTextExtentPoint32W(canvas_.dc(), text, static_cast<int>(std::char_traits<char16_t>::length(text)), &size);
    return size.cx;
  }
  MemoryCanvas canvas_{300, 120};
  HFONT font_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

TEST_F(FontCanvas, NegativeHeightIsTheEmPositiveHeightIsTheCell) {
  TEXTMETRICW tm{};
  Use(MakeFont(-26));
  ASSERT_TRUE(GetTextMetricsW(canvas_.dc(), &tm));
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 26);
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
  Use(MakeFont(30));
  ASSERT_TRUE(GetTextMetricsW(canvas_.dc(), &tm));
  EXPECT_EQ(tm.tmHeight, 30);
  EXPECT_LT(tm.tmHeight - tm.tmInternalLeading, 30);
  Use(MakeFont(30, FW_BOLD));
  ASSERT_TRUE(GetTextMetricsW(canvas_.dc(), &tm));
  EXPECT_EQ(tm.tmWeight, FW_BOLD);
}

TEST_F(FontCanvas, BoldAndMonospaceFacesStandInForTheDeviceFaces) {
  Use(MakeFont(-20));
  const int normal = Width(u"Weather");
  Use(MakeFont(-20, FW_BOLD));
  EXPECT_GT(Width(u"Weather"), normal);
  Use(MakeFont(-20, FW_NORMAL, u"Courier New"));
  EXPECT_EQ(Width(u"iiii"), Width(u"WWWW"));
}

TEST_F(FontCanvas, ExtentsAddUpAndFitCountsWholeCharacters) {
  Use(MakeFont(-20));
  const char16_t* text = u"Partly cloudy";
  const int n = 13;
  int dx[n] = {};
  int fit = -1;
  SIZE size{};
  ASSERT_TRUE(GetTextExtentExPointW(canvas_.dc(), text, n, 60, &fit, dx, &size));
  EXPECT_EQ(dx[n - 1], size.cx);
  EXPECT_EQ(size.cx, Width(text));
  for (int i = 1; i < n; ++i) EXPECT_GE(dx[i], dx[i - 1]);
  ASSERT_GT(fit, 0);
  ASSERT_LT(fit, n);
  EXPECT_LE(dx[fit - 1], 60);
  EXPECT_GT(dx[fit], 60);
}

TEST_F(FontCanvas, DrawTextCalcRectMeasuresLinesAndPrefixes) {
  Use(MakeFont(-20));
  TEXTMETRICW tm{};
  GetTextMetricsW(canvas_.dc(), &tm);
  RECT r{10, 10, 300, 10};
  EXPECT_EQ(DrawTextW(canvas_.dc(), u"Sunny\r\nWindy", -1, &r, DT_CALCRECT), 2 * tm.tmHeight);
  EXPECT_EQ(r.bottom - r.top, 2 * tm.tmHeight);
  EXPECT_EQ(r.right - r.left, std::max(Width(u"Sunny"), Width(u"Windy")));
  // '&' marks a mnemonic unless DT_NOPREFIX; "&&" is a literal ampersand.
  RECT a{0, 0, 300, 0}, b{0, 0, 300, 0}, c{0, 0, 300, 0};
  DrawTextW(canvas_.dc(), u"&File", -1, &a, DT_CALCRECT | DT_SINGLELINE);
  DrawTextW(canvas_.dc(), u"&File", -1, &b, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  DrawTextW(canvas_.dc(), u"A&&B", -1, &c, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(a.right, Width(u"File"));
  EXPECT_EQ(b.right, Width(u"&File"));
  EXPECT_EQ(c.right, Width(u"A&B"));
  // Word wrapping breaks at blanks within the width.
  RECT w{0, 0, Width(u"Rain and") + 2, 0};
  EXPECT_EQ(DrawTextW(canvas_.dc(), u"Rain and snow", -1, &w, DT_CALCRECT | DT_WORDBREAK), 2 * tm.tmHeight);
}

// The device honours DT_VCENTER and DT_BOTTOM only together with DT_SINGLELINE.
TEST_F(FontCanvas, VerticalPlacementOnlyForASingleLine) {
  Use(MakeFont(-20));
  auto firstInkRow = [&](UINT format) {
    RECT all{0, 0, 300, 120};
    FillRect(canvas_.dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawTextW(canvas_.dc(), u"Fog", -1, &all, format);
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 60; ++x)
        if (GetPixel(canvas_.dc(), x, y) != RGB(255, 255, 255)) return y;
    return -1;
  };
  const int top = firstInkRow(DT_LEFT);
  ASSERT_GE(top, 0);
  EXPECT_EQ(firstInkRow(DT_VCENTER), top);
  EXPECT_EQ(firstInkRow(DT_BOTTOM), top);
  EXPECT_GT(firstInkRow(DT_VCENTER | DT_SINGLELINE), top + 30);
  EXPECT_GT(firstInkRow(DT_BOTTOM | DT_SINGLELINE), firstInkRow(DT_VCENTER | DT_SINGLELINE));
}

TEST_F(FontCanvas, EndEllipsisFitsTheRectangle) {
  Use(MakeFont(-20));
  RECT r{0, 0, Width(u"Thunderstorms"), 0};
  RECT calc = r;
  DrawTextW(canvas_.dc(), u"Thunderstorms with hail", -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
  EXPECT_LE(calc.right, r.right);
  EXPECT_GT(calc.right, r.right - Width(u"W..."));
}

// One hash pins the whole picture of a fixed string in a fixed font; the PNG is kept in the
// build folder for people to look at when it changes.
TEST_F(FontCanvas, DrawTextPixelsArePinned) {
  Use(MakeFont(-26, FW_BOLD));
  RECT all{0, 0, 300, 120};
  FillRect(canvas_.dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetTextColor(canvas_.dc(), RGB(0, 0, 128));
  SetBkMode(canvas_.dc(), TRANSPARENT);
  RECT text{8, 8, 292, 112};
  DrawTextW(canvas_.dc(), u"Qor Weather: 21\u00B0C & sunny", -1, &text, DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
  auto folder = qor::test::PictureFolder();
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(qor::gdi::SaveDCAsPng(canvas_.dc(), (folder / "drawtext_pinned.png").string()));
  EXPECT_EQ(qor::test::PixelHash(canvas_.bitmap()), 1020372305667334361ull) << "picture changed: see " << (folder / "drawtext_pinned.png");
}

// The sizes made from one font file draw as each would alone, when they are used one after
// another and from several threads at once: every size renders its glyphs at its own size. The
// sizes are ones no other test here uses, so each glyph is rendered fresh, here, in parallel.
TEST(FontSizesOfOneFile, DrawAsEachAloneAlsoTogether) {
  struct Case {
    int height, weight;
    uint64_t hash;  // of the picture drawn by a process where no other size of the file was used
  } cases[] = {
      {-9, FW_NORMAL, 15375509633442517355ull},  {-15, FW_NORMAL, 3833610572482277294ull},
      {-19, FW_NORMAL, 15986287133114413030ull}, {-23, FW_NORMAL, 15175718464946078394ull},
      {-37, FW_NORMAL, 9169680710682772134ull},  {-15, FW_BOLD, 9196332010271135030ull},
      {-21, FW_BOLD, 5343926893411446264ull},    {-33, FW_BOLD, 5522889816902238977ull},
  };
  uint64_t drawn[std::size(cases)] = {};
  auto draw = [&](size_t i) {
    MemoryCanvas canvas(300, 60);
    HFONT font = MakeFont(cases[i].height, cases[i].weight);
    HGDIOBJ old = SelectObject(canvas.dc(), font);
    RECT all{0, 0, 300, 60};
    FillRect(canvas.dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(canvas.dc(), TRANSPARENT);
    DrawTextW(canvas.dc(), u"Qor Weather: 21\u00B0C & sunny, gusts", -1, &all, DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(canvas.dc(), old);
    DeleteObject(font);
    drawn[i] = qor::test::PixelHash(canvas.bitmap());
  };
  std::vector<std::thread> threads;
  for (size_t i = 0; i < std::size(cases); ++i) threads.emplace_back(draw, i);
  for (auto& t : threads) t.join();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(std::to_string(cases[i].height) + (cases[i].weight == FW_BOLD ? " bold" : ""));
    EXPECT_EQ(drawn[i], cases[i].hash);
    // Drawn again with every glyph kept: the same picture.
    draw(i);
    EXPECT_EQ(drawn[i], cases[i].hash);
  }
}

}  // namespace
