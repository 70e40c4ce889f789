// The display helpers: gradient colours from the base hue, the gradient fill, icon strip cells
// and fitted text.
#include "display_helpers.h"
#include "picture_support.h"
#include "pixel565.h"
#include "temp_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

using layout_test::MakeBuffer;
using layout_test::PictureHash;
using layout_test::PixelAt;

class DisplayHelpers : public qor::test::DeviceTest {
 protected:
  void SetBaseHue(DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Color", 0, nullptr, 0, 0, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, u"BaseHue", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(key);
  }
};

TEST_F(DisplayHelpers, GradientColoursComeFromTheBaseHue) {
  struct Case {
    DWORD baseHue;  // 0: not set
    int saturation, brightness, from, to;
    COLORREF first, second;
    bool hued;
  } cases[] = {
      {0, 216, 100, 0, 100, RGB(38, 38, 38), RGB(38, 38, 38), false},            // no hue: grey 100 x 0.3825
      {0x0050, 216, 100, 0, 100, RGB(38, 38, 38), RGB(38, 38, 38), false},       // bits 8-15 clear: no hue
      {0x0100, 216, 100, 0, 100, RGB(73, 6, 6), RGB(188, 18, 18), true},         // red; values 69 and 177
      {0x0150, 216, 100, 0, 100, RGB(6, 73, 6), RGB(18, 188, 18), true},         // hue 80: green
      {0x0114, 216, 100, 100, 100, RGB(188, 103, 18), RGB(188, 103, 18), true},  // hue 20, between red and yellow
      {0x01FA, 216, 100, 0, 100, RGB(73, 6, 56), RGB(188, 18, 145), true},       // 250 counts as 210
      {0x0100, 216, 1000, 0, 100, RGB(255, 25, 25), RGB(255, 25, 25), true},     // both ends capped at 240
  };
  for (const Case& c : cases) {
    if (c.baseHue) SetBaseHue(c.baseHue);
    COLORREF first = 1, second = 1;
    EXPECT_EQ(GetGradientColors(first, second, c.saturation, c.brightness, c.from, c.to), c.hued) << c.baseHue;
    EXPECT_EQ(first, c.first) << std::hex << c.baseHue;
    EXPECT_EQ(second, c.second) << std::hex << c.baseHue;
  }
}

TEST_F(DisplayHelpers, GradientFillRunsBetweenTheColoursAlongItsMode) {
  // The platform's rounding inside the ramp is its own: the ends, the direction, the order and
  // the middle within a tolerance are what the callers see.
  auto buffer = MakeBuffer(BB_FORMAT_RGB565, 8, 8, {});
  HDC dc = buffer->GetDC();
  auto red = [&](int x, int y) { return qor::layout::ExpandRed(static_cast<WORD>(PixelAt(*buffer, x, y))); };
  auto blue = [&](int x, int y) { return qor::layout::ExpandBlue(static_cast<WORD>(PixelAt(*buffer, x, y))); };
  FillGradientRect(dc, 0, 0, 8, 8, RGB(0, 0, 0), RGB(248, 0, 0), 1);  // mode 1: top to bottom
  EXPECT_EQ(PixelAt(*buffer, 3, 0), 0u);
  EXPECT_GE(red(3, 7), 216);
  for (int y = 1; y < 8; ++y) {
    EXPECT_GE(red(0, y), red(0, y - 1)) << y;
    EXPECT_EQ(PixelAt(*buffer, 0, y), PixelAt(*buffer, 7, y)) << y;  // one colour across each row
  }
  EXPECT_NEAR(red(3, 4), 124, 24);
  FillGradientRect(dc, 2, 2, 4, 4, RGB(0, 0, 248), RGB(0, 0, 0), 0);  // otherwise left to right
  EXPECT_EQ(blue(2, 3), 248);
  EXPECT_EQ(PixelAt(*buffer, 2, 3), PixelAt(*buffer, 2, 5));
  EXPECT_GT(blue(2, 3), blue(5, 3));
  EXPECT_EQ(blue(1, 3), 0);   // nothing outside the rectangle
  EXPECT_EQ(blue(6, 3), 0);
}

TEST_F(DisplayHelpers, StripCellsAreSquaresDownTheStripCentredInTheRectangle) {
  // a 2-wide strip of three cells: 1, 2 and 3
  auto strip = MakeBuffer(BB_FORMAT_RGB565, 2, 6, {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3});
  const CSkinImage image(strip, nullptr);
  struct Case {
    int cell;
    bool drawn;
    uint32_t value;
  } cases[] = {{0, true, 1}, {2, true, 3}, {3, false, 0}, {-1, false, 0}};
  for (const Case& c : cases) {
    auto target = MakeBuffer(BB_FORMAT_RGB565, 6, 6, {});
    EXPECT_EQ(DrawCenteredStripIcon(*target, image, RECT{0, 0, 6, 6}, c.cell), c.drawn) << c.cell;
    EXPECT_EQ(PixelAt(*target, 2, 2), c.value) << c.cell;
    EXPECT_EQ(PixelAt(*target, 3, 3), c.value) << c.cell;
    EXPECT_EQ(PixelAt(*target, 4, 2), 0u) << c.cell;
    EXPECT_EQ(PixelAt(*target, 2, 1), 0u) << c.cell;
  }
}

// A white buffer with a font selected, to draw text on.
class TextCanvas {
 public:
  TextCanvas(int w, int h) : buffer_(MakeBuffer(BB_FORMAT_RGB565, w, h, std::vector<uint32_t>(w * h, 0xFFFF))) {
    LOGFONTW lf{};
    lf.lfHeight = -14;
    lf.lfWeight = FW_NORMAL;
    std::memcpy(lf.lfFaceName, u"Tahoma", sizeof(u"Tahoma"));
    font_ = CreateFontIndirectW(&lf);
    SelectObject(buffer_->GetDC(), font_);
    SetBkMode(buffer_->GetDC(), TRANSPARENT);
    SetTextColor(buffer_->GetDC(), RGB(0, 0, 0));
  }
  ~TextCanvas() {
    buffer_->ReleaseDC();
    DeleteObject(font_);
  }
  HDC Dc() { return buffer_->GetDC(); }
  uint64_t Hash() const { return PictureHash(*buffer_); }
  CBitmapBuffer& Buffer() { return *buffer_; }

 private:
  CBitmapBufferPtr buffer_;
  HFONT font_;
};

// The hash of the text drawn plainly with DrawText into the rectangle.
uint64_t PlainHash(const std::u16string& text, RECT rect, UINT flags, int w, int h) {
  TextCanvas canvas(w, h);
  DrawTextW(canvas.Dc(), text.c_str(), static_cast<int>(text.size()), &rect, flags);
  return canvas.Hash();
}

constexpr UINT kWrap = DT_WORDBREAK | DT_NOPREFIX;
const char16_t kForecast[] = u"Partly cloudy with a chance of rain later in the day";

TEST_F(DisplayHelpers, FittedTextIsDrawnWholeWhenItFits) {
  TextCanvas canvas(200, 60);
  const RECT rect{0, 0, 200, 60};
  EXPECT_TRUE(DrawTextFitted(canvas.Dc(), u"Sunny", -1, &rect, kWrap));
  EXPECT_EQ(canvas.Hash(), PlainHash(u"Sunny", rect, kWrap, 200, 60));
  // a length takes only that much of the text
  TextCanvas part(200, 60);
  EXPECT_TRUE(DrawTextFitted(part.Dc(), u"Sunny spells", 5, &rect, kWrap));
  EXPECT_EQ(part.Hash(), PlainHash(u"Sunny", rect, kWrap, 200, 60));
}

TEST_F(DisplayHelpers, FittedTextMovesForVerticalAlignmentOnItsOwn) {
  TextCanvas canvas(200, 60);
  const RECT rect{0, 0, 200, 60};
  EXPECT_TRUE(DrawTextFitted(canvas.Dc(), u"Sunny", -1, &rect, kWrap | DT_BOTTOM));
  RECT measured = rect;
  const int h = DrawTextW(canvas.Dc(), u"Sunny", -1, &measured, kWrap | DT_CALCRECT);
  ASSERT_GT(h, 0);
  EXPECT_EQ(canvas.Hash(), PlainHash(u"Sunny", RECT{0, 60 - h, 200, 60}, kWrap, 200, 60));
  TextCanvas centred(200, 60);
  EXPECT_TRUE(DrawTextFitted(centred.Dc(), u"Sunny", -1, &rect, kWrap | DT_VCENTER));
  const int top = (60 - h) / 2;
  EXPECT_EQ(centred.Hash(), PlainHash(u"Sunny", RECT{0, top, 200, top + h}, kWrap, 200, 60));
}

TEST_F(DisplayHelpers, TallTextIsCutAtABlankWithAnEllipsis) {
  TextCanvas canvas(120, 60);
  RECT measured{0, 0, 120, 60};
  const int line = DrawTextW(canvas.Dc(), u"Partly", -1, &measured, kWrap | DT_CALCRECT);
  const RECT rect{0, 0, 120, 2 * line};  // room for two lines
  EXPECT_TRUE(DrawTextFitted(canvas.Dc(), kForecast, -1, &rect, kWrap));
  // what was drawn is one of the text's prefixes with "..." after it, and it fits
  const std::u16string whole = kForecast;
  std::u16string drawn;
  for (size_t n = 1; n <= whole.size() && drawn.empty(); ++n) {
    const std::u16string candidate = whole.substr(0, n) + u"...";
    if (PlainHash(candidate, rect, kWrap, 120, 60) == canvas.Hash()) drawn = candidate;
  }
  EXPECT_EQ(drawn, u"Partly cloudy with a chance...");
}

TEST_F(DisplayHelpers, FittedTextEdgeCases) {
  TextCanvas canvas(120, 40);
  const uint64_t blank = canvas.Hash();
  const RECT rect{0, 0, 120, 40};
  const RECT sliver{0, 0, 120, 3};  // not even the first word fits
  EXPECT_TRUE(DrawTextFitted(canvas.Dc(), u"", -1, &rect, kWrap));
  EXPECT_TRUE(DrawTextFitted(canvas.Dc(), kForecast, -1, &sliver, kWrap));
  EXPECT_EQ(canvas.Hash(), blank);
  EXPECT_FALSE(DrawTextFitted(canvas.Dc(), nullptr, -1, &rect, kWrap));
  EXPECT_FALSE(DrawTextFitted(canvas.Dc(), u"Sunny", -1, nullptr, kWrap));
}

}  // namespace

namespace {

TEST_F(DisplayHelpers, TheTimeFollowsTheDevicesLocale) {
  const SYSTEMTIME afternoon{2027, 3, 5, 5, 14, 7, 9, 0};
  struct Case {
    LCID locale;
    bool seconds;
    const char16_t* expected;
  } cases[] = {
      {0x0409, false, u"2:07 PM"},  // English (United States), the device's default
      {0x0409, true, u"2:07:09 PM"},
      {0x0407, false, u"14:07"},  // German
      {0x0407, true, u"14:07:09"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(qor::locale::SetDeviceLocale(c.locale));
    CString text;
    FormatTime(text, afternoon, c.seconds);
    EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(text)), c.expected) << c.locale << " " << c.seconds;
  }
}

TEST(RectCopy, ACopyMovedEachWay) {
  const RECT rect{10, 20, 30, 50};
  const RECT moved = OffsetRectCopy(rect, -15, 7);
  EXPECT_EQ(moved.left, -5);
  EXPECT_EQ(moved.top, 27);
  EXPECT_EQ(moved.right, 15);
  EXPECT_EQ(moved.bottom, 57);
  EXPECT_EQ(rect.left, 10) << "the original stays";
}

// The list rows' separator: a one-pixel outline of a bar 4 pixels high, its corner radius of 4
// cut to half the height. The long sides are whole lines, the inside stays as it was, the ends
// are closed and their corners smoothed.
TEST(RoundedFrame, AnOutlineOfTheBarWithSmoothedEnds) {
  CBitmapBuffer target;
  ASSERT_TRUE(target.Create(40, 8, BB_FORMAT_RGB565));
  const RECT bar{0, 2, 40, 6};
  ASSERT_TRUE(DrawRoundedFrame(target, bar, 1, 4, RGB(255, 255, 255), 255));
  for (int x = 4; x < 36; ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(0xFFFFu, PixelAt(target, x, 2)) << "the top side";
    EXPECT_EQ(0xFFFFu, PixelAt(target, x, 5)) << "the bottom side";
    EXPECT_EQ(0u, PixelAt(target, x, 3)) << "inside";
    EXPECT_EQ(0u, PixelAt(target, x, 4));
    EXPECT_EQ(0u, PixelAt(target, x, 1)) << "above the bar";
    EXPECT_EQ(0u, PixelAt(target, x, 6)) << "below the bar";
  }
  // The ends: the outline turns down the short sides; the outer corner pixels are only partly lit.
  for (int y : {3, 4}) {
    EXPECT_NE(0u, PixelAt(target, 0, y));
    EXPECT_NE(0u, PixelAt(target, 39, y));
  }
  for (const POINT corner : {POINT{0, 2}, POINT{39, 2}, POINT{0, 5}, POINT{39, 5}}) {
    const uint32_t pixel = PixelAt(target, corner.x, corner.y);
    EXPECT_NE(0xFFFFu, pixel) << corner.x << "," << corner.y;
    EXPECT_NE(0u, pixel) << corner.x << "," << corner.y;
  }
}

TEST(RoundedFrame, TheOpacityBlendsAndNothingIsDrawnWithoutALineOrARectangle) {
  CBitmapBuffer target;
  ASSERT_TRUE(target.Create(20, 6, BB_FORMAT_RGB565));
  EXPECT_FALSE(DrawRoundedFrame(target, RECT{0, 0, 20, 6}, 0, 4, RGB(255, 255, 255), 255));
  EXPECT_FALSE(DrawRoundedFrame(target, RECT{5, 0, 5, 6}, 1, 4, RGB(255, 255, 255), 255));
  EXPECT_EQ(0u, PixelAt(target, 10, 0));
  ASSERT_TRUE(DrawRoundedFrame(target, RECT{0, 0, 20, 6}, 1, 0, RGB(255, 255, 255), 128));
  // Square corners with no radius: every outline pixel half white over black.
  const uint32_t half = qor::layout::BlendPixel(0, 0xFFFF, 128);
  for (const POINT p : {POINT{0, 0}, POINT{10, 0}, POINT{19, 3}, POINT{10, 5}}) EXPECT_EQ(half, PixelAt(target, p.x, p.y));
  EXPECT_EQ(0u, PixelAt(target, 10, 3));
}

// The frame as drawn pixel by pixel: each pixel covered by the share of its 4 x 4 sample points
// that lie inside the outer rounded rectangle and outside the inner one, blended with that share
// of the opacity. Every geometry below must come out exactly so, long bars and short alike.
void DrawFramePixelByPixel(CBitmapBuffer& target, const RECT& rect, int lineWidth, int radius, COLORREF colour, int alpha) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  const double outer = std::clamp(radius, 0, std::min(width, height) / 2);
  const double inner = std::max(0.0, outer - lineWidth);
  auto inside = [](double x, double y, double left, double top, double right, double bottom, double r) {
    if (x < left || x >= right || y < top || y >= bottom) return false;
    const double dx = x - std::clamp(x, left + r, right - r), dy = y - std::clamp(y, top + r, bottom - r);
    return dx * dx + dy * dy <= r * r;
  };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int covered = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          const double px = x + (sx + 0.5) / 4, py = y + (sy + 0.5) / 4;
          covered += inside(px, py, 0, 0, width, height, outer) &&
                     !inside(px, py, lineWidth, lineWidth, width - lineWidth, height - lineWidth, inner);
        }
      if (const int share = alpha * covered / 16; share > 0)
        CBitmapBuffer::FillRect(target, rect.left + x, rect.top + y, 1, 1, colour, share);
    }
}

TEST(RoundedFrame, EveryPixelIsCoveredAsItsSamplePointsSay) {
  struct Case {
    int width, height, lineWidth, radius, alpha;
  } cases[] = {
      {480, 4, 1, 4, 90},    // a row's separator on a large screen
      {240, 2, 1, 4, 90},    // and on a small one: the radius falls to half the height
      {37, 9, 1, 4, 255},    // odd sides
      {12, 12, 2, 5, 200},   // a square, the line thinner than the radius
      {30, 10, 4, 3, 255},   // the line wider than the radius
      {9, 30, 1, 4, 255},    // tall: the straight sides run down
      {8, 8, 4, 4, 255},     // all line, no hole
      {3, 7, 2, 6, 255},     // the line wider than half the rectangle
      {1, 1, 1, 0, 255},
      {25, 6, 1, 0, 128},    // square corners
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " line " + std::to_string(c.lineWidth) +
                 " radius " + std::to_string(c.radius));
    CBitmapBuffer drawn, expected;
    ASSERT_TRUE(drawn.Create(c.width + 4, c.height + 4, BB_FORMAT_RGB565));
    ASSERT_TRUE(expected.Create(c.width + 4, c.height + 4, BB_FORMAT_RGB565));
    const RECT rect{2, 2, 2 + c.width, 2 + c.height};
    ASSERT_TRUE(DrawRoundedFrame(drawn, rect, c.lineWidth, c.radius, RGB(255, 255, 255), c.alpha));
    DrawFramePixelByPixel(expected, rect, c.lineWidth, c.radius, RGB(255, 255, 255), c.alpha);
    for (int y = 0; y < c.height + 4; ++y)
      for (int x = 0; x < c.width + 4; ++x)
        ASSERT_EQ(PixelAt(expected, x, y), PixelAt(drawn, x, y)) << "at " << x << "," << y;
  }
}

}  // namespace
