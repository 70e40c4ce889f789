// Colour conversions on both hue scales, the system base hue, and the pixel operations that
// re-hue, tint and fade 16-bit buffers.
#include "colour_conversion.h"
#include "picture_support.h"
#include "temp_device.h"
#include "test_paths.h"

#include "registry/vo_registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using layout_test::MakeBuffer;
using layout_test::PixelAt;

namespace {

class BaseHueTest : public qor::test::DeviceTest {};

TEST_F(BaseHueTest, ReadsTheLowByteOnlyWhenTheMarkerBitsAreSet) {
  EXPECT_EQ(-1, GetSystemBaseHue());  // no value
  struct Case { DWORD stored; int hue; } cases[] = {
      {0x0000012C, 44}, {0x000001F5, 205}, {0x000000F5, -1}, {0x0000FF00, 0}, {0x000002EF, 239}, {0x000001FF, 215}};
  CVORegistry key(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Color", TRUE);
  for (const Case& c : cases) {
    ASSERT_TRUE(key.SetDWORD(u"BaseHue", c.stored));
    EXPECT_EQ(c.hue, GetSystemBaseHue()) << std::hex << c.stored;
  }
}

// The staging's theme step: the device's base hue is the value given, and themed drawing reads it
// (150, a blue, from the value the staging writes); a value that is not a number writes nothing.
TEST_F(BaseHueTest, TheDeviceThemeToolWritesTheBaseHue) {
  const std::string tool = qor::test::BuildOutput("devicetheme").string();
  EXPECT_NE(0, std::system((tool + " 0x19zz 2>/dev/null").c_str()));
  EXPECT_EQ(-1, GetSystemBaseHue());
  ASSERT_EQ(0, std::system((tool + " 0x19696").c_str()));
  EXPECT_EQ(150, GetSystemBaseHue());
  DWORD stored = 0;
  CVORegistry key(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Color", FALSE);
  ASSERT_TRUE(key.QueryDWORD(u"BaseHue", &stored));
  EXPECT_EQ(0x19696u, stored);
}

TEST(ColourConversionTest, RgbToHlsOnTheScaleOf255) {
  struct Case { int r, g, b, hue, saturation, lightness; } cases[] = {
      {128, 128, 128, 170, 0, 128}, {255, 0, 0, 0, 255, 128},   {0, 255, 0, 85, 255, 128},
      {0, 0, 255, 170, 255, 128},   {255, 255, 0, 43, 255, 128}, {255, 0, 255, 213, 255, 128},
      {0, 0, 0, 170, 0, 0},         {255, 255, 255, 170, 0, 255},
  };
  for (const Case& c : cases) {
    int h = -5, s = -5, l = -5;
    RgbToHls(c.r, c.g, c.b, h, s, l);
    EXPECT_EQ(c.hue, h) << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(c.saturation, s) << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(c.lightness, l) << c.r << "," << c.g << "," << c.b;
  }
}

TEST(ColourConversionTest, HlsToRgbGivesThePrimariesBackAndGreyForNoHue) {
  struct Case { int hue, saturation, lightness, r, g, b; } cases[] = {
      {0, 255, 128, 255, 0, 0}, {85, 255, 128, 0, 255, 0}, {170, 255, 128, 0, 0, 255},
      {-1, 200, 77, 77, 77, 77}, {40, 0, 90, 90, 90, 90},
  };
  for (const Case& c : cases) {
    int r = -5, g = -5, b = -5;
    HlsToRgb(c.hue, c.saturation, c.lightness, r, g, b);
    EXPECT_EQ(c.r, r) << "hue " << c.hue;
    EXPECT_EQ(c.g, g) << "hue " << c.hue;
    EXPECT_EQ(c.b, b) << "hue " << c.hue;
  }
}

TEST(ColourConversionTest, RgbToHue240) {
  struct Case { COLORREF colour; int hue; } cases[] = {
      {RGB(255, 0, 0), 0},    {RGB(0, 255, 0), 80},   {RGB(0, 0, 255), 160}, {RGB(255, 255, 0), 40},
      {RGB(255, 0, 255), 200}, {RGB(90, 90, 90), -1}, {RGB(255, 0, 128), 220},
  };
  for (const Case& c : cases) EXPECT_EQ(c.hue, RgbToHue240(c.colour)) << std::hex << c.colour;
}

TEST(HueOperationsTest, ShiftHueKeepsGreysAndMovesColours) {
  auto buffer = MakeBuffer(BB_FORMAT_RGB565, 5, 1, {0x0000, 0xFFFF, 0x8410, 0xF800, 0xF800});
  ASSERT_TRUE(CBitmapBuffer::ShiftHue(*buffer, 0, 0, 4, 1, 80));
  EXPECT_EQ(0x0000u, PixelAt(*buffer, 0, 0));
  EXPECT_EQ(0xFFFFu, PixelAt(*buffer, 1, 0));
  EXPECT_EQ(0x8410u, PixelAt(*buffer, 2, 0));
  EXPECT_EQ(0x07C0u, PixelAt(*buffer, 3, 0));  // red turned green at the same value
  EXPECT_EQ(0xF800u, PixelAt(*buffer, 4, 0));  // outside the rectangle
  ASSERT_TRUE(CBitmapBuffer::ShiftHue(*buffer, 4, 0, 1, 1, -1));
  EXPECT_EQ(0xFFDFu, PixelAt(*buffer, 4, 0));  // grey at the red's value
  auto grey = MakeBuffer(BB_FORMAT_8BPP, 1, 1, {});
  EXPECT_FALSE(CBitmapBuffer::ShiftHue(*grey, 0, 0, 1, 1, 10));
}

TEST(HueOperationsTest, ReplaceHueOnlyTouchesTheChosenHue) {
  // pure red (hue 0) and pure blue (hue 170)
  auto buffer = MakeBuffer(BB_FORMAT_RGB565, 2, 1, {0xF800, 0x001F});
  // expanded red is (248, 0, 0): lightness 124, so green comes out at 247 (61 of 63)
  ASSERT_TRUE(ReplaceHue(*buffer, -3, 0, 10, 10, 85, 0));
  EXPECT_EQ(0x07A0u, PixelAt(*buffer, 0, 0));
  EXPECT_EQ(0x001Fu, PixelAt(*buffer, 1, 0));
  ASSERT_TRUE(ReplaceHue(*buffer, 0, 0, 2, 1, 0, -1));
  EXPECT_EQ(0xF000u, PixelAt(*buffer, 0, 0));
  EXPECT_EQ(0xF000u, PixelAt(*buffer, 1, 0));
}

TEST(HueOperationsTest, TintRectLowersSaturationAndLightness) {
  auto buffer = MakeBuffer(BB_FORMAT_RGB565, 2, 1, {0x8410, 0xFFFF});
  ASSERT_TRUE(TintRect(*buffer, 0, 0, 2, 1, 170));
  // grey 128: saturation stays 0, lightness 128 x 7 / 8 = 112 in every channel
  EXPECT_EQ(0x738Eu, PixelAt(*buffer, 0, 0));
  // expanded white is (248, 252, 248): saturation 102 becomes 25, lightness 250 becomes 218,
  // so a little of the blue hue shows
  EXPECT_EQ(0xD6BBu, PixelAt(*buffer, 1, 0));
  auto grey = MakeBuffer(BB_FORMAT_8BPP, 1, 1, {});
  EXPECT_FALSE(TintRect(*grey, 0, 0, 1, 1, 0));
}

TEST(GradientTest, HorizontalRampFromClearToOpaque) {
  auto buffer = MakeBuffer(BB_FORMAT_RGB565, 4, 2, {});
  ASSERT_TRUE(FillGradient(*buffer, 0, 0, 4, 2, 0xFFFFFF, 0, 255, 0));
  const uint32_t expected[] = {0x39E7, 0x7BEF, 0xBDF7, 0xFFFF};  // alphas 63, 127, 191, 255
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(expected[x], PixelAt(*buffer, x, y)) << x << "," << y;
}

TEST(GradientTest, VerticalRampAndTheFlatEnds) {
  auto buffer = MakeBuffer(BB_FORMAT_RGB565, 2, 4, {});
  ASSERT_TRUE(FillGradient(*buffer, 0, 0, 2, 4, 0xFFFFFF, 255, 0, 1));
  const uint32_t expected[] = {0xBDF7, 0x7BEF, 0x39E7, 0x0000};
  for (int y = 0; y < 4; ++y) EXPECT_EQ(expected[y], PixelAt(*buffer, 1, y)) << y;

  auto untouched = MakeBuffer(BB_FORMAT_RGB565, 3, 3, std::vector<uint32_t>(9, 0x1234));
  ASSERT_TRUE(FillGradient(*untouched, 0, 0, 3, 3, 0xFFFFFF, 0, 0, 0));
  EXPECT_EQ(layout_test::PictureHash(*MakeBuffer(BB_FORMAT_RGB565, 3, 3, std::vector<uint32_t>(9, 0x1234))),
            layout_test::PictureHash(*untouched));
  ASSERT_TRUE(FillGradient(*untouched, -1, -1, 9, 9, RGB(0, 128, 255), 255, 255, 1));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(0x041Fu, PixelAt(*untouched, x, y));
}

// Whether every row of the part is one colour (a gradient running down) or every column is
// (a gradient running across).
bool RowsUniform(const CBitmapBuffer& b, int x0, int x1, int y0, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (PixelAt(b, x, y) != PixelAt(b, x0, y)) return false;
  return true;
}
bool ColumnsUniform(const CBitmapBuffer& b, int x0, int x1, int y0, int y1) {
  for (int x = x0; x < x1; ++x)
    for (int y = y0; y < y1; ++y)
      if (PixelAt(b, x, y) != PixelAt(b, x, y0)) return false;
  return true;
}

TEST(GradientTest, ShadeRectRunsDownAPortraitRectAndAcrossALandscapeOne) {
  const std::vector<uint32_t> mid(400, 0x8410);
  auto tall = MakeBuffer(BB_FORMAT_RGB565, 10, 20, mid);
  EXPECT_EQ(0, ShadeRect(*tall, 0, 0, 10, 20, 0));
  EXPECT_TRUE(RowsUniform(*tall, 0, 5, 0, 20));
  EXPECT_TRUE(RowsUniform(*tall, 5, 10, 0, 20));
  EXPECT_FALSE(ColumnsUniform(*tall, 0, 5, 0, 10));

  auto wide = MakeBuffer(BB_FORMAT_RGB565, 20, 10, mid);
  EXPECT_EQ(0, ShadeRect(*wide, 0, 0, 20, 10, 0));
  EXPECT_TRUE(ColumnsUniform(*wide, 0, 20, 0, 5));
  EXPECT_TRUE(RowsUniform(*wide, 0, 10, 0, 5));     // mode 0: flat on the left
  EXPECT_FALSE(RowsUniform(*wide, 10, 20, 0, 5));   // a ramp on the right
  EXPECT_LT(PixelAt(*wide, 0, 0), 0x8410u);         // upper half darker
  EXPECT_GT(PixelAt(*wide, 0, 9), 0x8410u);         // lower half lighter
}

TEST(GradientTest, ColourPictureIsPinned) {
  auto picture = MakeBuffer(BB_FORMAT_RGB565, 64, 48, {});
  ASSERT_TRUE(FillGradient(*picture, 0, 0, 64, 48, RGB(200, 40, 30), 255, 40, 1));
  ASSERT_TRUE(CBitmapBuffer::ShiftHue(*picture, 0, 0, 16, 48, 100));
  ASSERT_TRUE(TintRect(*picture, 16, 0, 16, 48, 40));
  ASSERT_TRUE(ReplaceHue(*picture, 32, 0, 16, 48, 150, -1));
  EXPECT_EQ(0, ShadeRect(*picture, 4, 4, 60, 24, 1));
  EXPECT_EQ(0, ShadeRect(*picture, 40, 26, 50, 46, 0));
  layout_test::SavePicture(*picture, "colour_operations");
  EXPECT_EQ(0x6F38A664656F623Aull, layout_test::PictureHash(*picture));
}

}  // namespace
