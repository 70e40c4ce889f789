// DIB sections keep the Windows memory layout, so code that writes pixels by address and code
// that draws through a DC agree.
#include "gdi_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using qor::test::DibInfo;
using qor::test::MakeInfo;
using qor::test::MemoryCanvas;

namespace {

struct LayoutCase {
  int bpp;
  DWORD compression;
  int height;  // negative: top-down
  COLORREF color;
  std::vector<uint8_t> expected;  // bytes of pixel (1, 0) as drawn through the DC
};

class DibLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(DibLayout, PixelLandsWhereWindowsPutsIt) {
  const LayoutCase& c = GetParam();
  const int width = 5;
  DibInfo info = MakeInfo(width, c.height, c.bpp, c.compression);
  if (c.bpp <= 8) {
    // Colour table: entry 0 black, entry 1 pure red, the rest grey.
    for (DWORD& entry : info.extra) entry = 0x00808080;
    info.extra[0] = 0x00000000;
    info.extra[1] = 0x00FF0000;  // RGBQUAD {B=0, G=0, R=255}
  }
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  ASSERT_NE(bits, nullptr);

  DIBSECTION ds{};
  ASSERT_EQ(GetObjectW(bitmap, sizeof ds, &ds), static_cast<int>(sizeof ds));
  const int stride = ((width * c.bpp + 31) / 32) * 4;
  const int rows = c.height < 0 ? -c.height : c.height;
  EXPECT_EQ(ds.dsBm.bmWidthBytes, stride);
  EXPECT_EQ(ds.dsBm.bmBits, bits);
  EXPECT_EQ(ds.dsBm.bmBitsPixel, c.bpp);
  EXPECT_EQ(ds.dsBmih.biHeight, c.height);
  std::memset(bits, 0, static_cast<size_t>(stride) * rows);

  {
    MemoryCanvas canvas(bitmap);
    SetPixel(canvas.dc(), 1, 0, c.color);
    EXPECT_EQ(GetPixel(canvas.dc(), 1, 0), c.color);
    // Row 0 of the picture is the last row in memory for a bottom-up bitmap.
    const uint8_t* row = static_cast<uint8_t*>(bits) + static_cast<size_t>(c.height > 0 ? rows - 1 : 0) * stride;
    std::vector<uint8_t> got(row, row + c.expected.size());
    EXPECT_EQ(got, c.expected);
    // Nothing else was touched.
    size_t nonZero = 0;
    for (int i = 0; i < stride * rows; ++i) nonZero += static_cast<uint8_t*>(bits)[i] != 0;
    size_t expectedNonZero = 0;
    for (uint8_t b : c.expected) expectedNonZero += b != 0;
    EXPECT_EQ(nonZero, expectedNonZero);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DibLayout,
    ::testing::Values(
        LayoutCase{1, BI_RGB, 3, RGB(255, 0, 0), {0x40}},                         // MSB first
        LayoutCase{4, BI_RGB, 3, RGB(255, 0, 0), {0x01}},                         // high nibble first
        LayoutCase{8, BI_RGB, -3, RGB(255, 0, 0), {0x00, 0x01}},                  // top-down
        LayoutCase{16, BI_BITFIELDS, 3, RGB(255, 0, 0), {0, 0, 0x00, 0xF8}},       // RGB565
        LayoutCase{16, BI_BITFIELDS, -3, RGB(0, 255, 0), {0, 0, 0xE0, 0x07}},
        LayoutCase{16, BI_RGB, 3, RGB(0, 0, 255), {0, 0, 0x1F, 0x00}},             // default 5-5-5
        LayoutCase{24, BI_RGB, 3, RGB(1, 2, 3), {0, 0, 0, 3, 2, 1}},               // B, G, R
        LayoutCase{32, BI_RGB, -3, RGB(1, 2, 3), {0, 0, 0, 0, 3, 2, 1, 0}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) {
      const LayoutCase& c = info.param;
      return "bpp" + std::to_string(c.bpp) + (c.compression == BI_BITFIELDS ? "_bitfields" : "") +
             (c.height < 0 ? "_topdown" : "_bottomup") + "_" + std::to_string(info.index);
    });

// A new DIB section reads as zero wherever its memory comes from: fresh pages, or memory that
// an earlier section (written all over) gave back. Sizes from a few bytes to the largest skin
// pictures and beyond, and each round made just after the one before was dirtied and deleted.
TEST(DibSection, ANewSectionReadsAsZeroEvenInMemoryAnEarlierOneDirtied) {
  struct Shape {
    int width, height, bpp;
    DWORD compression;
  };
  const Shape shapes[] = {{3, 2, 1, BI_RGB},           {33, 7, 4, BI_RGB},     {100, 100, 8, BI_RGB},
                          {480, 640, 16, BI_BITFIELDS}, {800, 600, 24, BI_RGB}, {1024, 768, 32, BI_RGB},
                          {240, 320, 16, BI_BITFIELDS}};
  for (int round = 0; round < 3; ++round) {
    for (const Shape& shape : shapes) {
      DibInfo info = MakeInfo(shape.width, shape.height, shape.bpp, shape.compression);
      void* bits = nullptr;
      HBITMAP bitmap = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
      ASSERT_NE(bitmap, nullptr);
      ASSERT_NE(bits, nullptr);
      const size_t bytes = static_cast<size_t>(((shape.width * shape.bpp + 31) / 32) * 4) * shape.height;
      const auto* p = static_cast<const uint8_t*>(bits);
      size_t nonZero = 0;
      for (size_t i = 0; i < bytes; ++i) nonZero += p[i] != 0;
      EXPECT_EQ(nonZero, 0u) << shape.width << " x " << shape.height << " at " << shape.bpp << " bpp, round " << round;
      std::memset(bits, 0xA5, bytes);
      EXPECT_TRUE(DeleteObject(bitmap));
    }
  }
}

TEST(DibSection, RefusesFormatsTheDeviceHasNot) {
  for (DibInfo info : {MakeInfo(4, 4, 7), MakeInfo(0, 4, 16), MakeInfo(4, 0, 16), MakeInfo(4, 4, 24, BI_BITFIELDS)}) {
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
  }
}

TEST(CompatibleBitmap, IsSixteenBitLikeTheScreen) {
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 7, 3);
  BITMAP bm{};
  ASSERT_EQ(GetObjectW(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmBitsPixel, 16);
  EXPECT_EQ(bm.bmWidth, 7);
  EXPECT_EQ(bm.bmWidthBytes, 16);  // 14 bytes padded to 4
  EXPECT_EQ(bm.bmBits, nullptr);   // not a DIB section: no address handed out
  DeleteObject(bitmap);
  ReleaseDC(nullptr, screen);
}

TEST(SelectObject, ABitmapLivesInOneDcAtATime) {
  HBITMAP bitmap = MemoryCanvas::Make565(4, 4, nullptr);
  HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
  HGDIOBJ original = SelectObject(a, bitmap);
  ASSERT_NE(original, nullptr);
  EXPECT_EQ(SelectObject(b, bitmap), nullptr);
  EXPECT_FALSE(DeleteObject(bitmap));  // still selected
  EXPECT_EQ(SelectObject(a, original), bitmap);
  EXPECT_NE(SelectObject(b, bitmap), nullptr);
  DeleteDC(b);
  EXPECT_TRUE(DeleteObject(bitmap));
  DeleteDC(a);
}

TEST(SaveRestoreDc, RestoresSelectedObjectsAndColours) {
  MemoryCanvas canvas(4, 4);
  HDC dc = canvas.dc();
  SetTextColor(dc, RGB(1, 2, 3));
  int saved = SaveDC(dc);
  ASSERT_EQ(saved, 1);
  HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  SetTextColor(dc, RGB(4, 5, 6));
  ASSERT_TRUE(RestoreDC(dc, -1));
  EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), oldBrush);
  EXPECT_FALSE(RestoreDC(dc, 1));  // already popped
  DeleteObject(brush);
}

}  // namespace
