// Block transfers: clipping, format conversion, raster operations and overlapping copies.
#include "gdi_test_support.h"

#include <gtest/gtest.h>

using qor::test::DibInfo;
using qor::test::MakeInfo;
using qor::test::MemoryCanvas;

namespace {

// Fills with a temporary solid brush; right and bottom are exclusive, as FillRect treats them.
void Fill(HDC dc, int l, int t, int r, int b, COLORREF c) {
  HBRUSH brush = CreateSolidBrush(c);
  RECT rect{l, t, r, b};
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

TEST(BitBlt, CopiesClippedToBothSurfaces) {
  // The source has a red 2x2 corner on blue; the destination starts white.
  MemoryCanvas src(8, 8), dst(8, 8);
  Fill(src.dc(), 0, 0, 8, 8, RGB(0, 0, 255));
  Fill(src.dc(), 0, 0, 2, 2, RGB(255, 0, 0));
  Fill(dst.dc(), 0, 0, 8, 8, RGB(255, 255, 255));
  // Destination partly off the left/top edge, source partly past its right edge.
  ASSERT_TRUE(BitBlt(dst.dc(), -1, -1, 10, 10, src.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(dst.dc(), 0, 0), RGB(255, 0, 0));  // source (1,1)
  EXPECT_EQ(GetPixel(dst.dc(), 1, 1), RGB(0, 0, 255));  // source (2,2)
  EXPECT_EQ(GetPixel(dst.dc(), 6, 6), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dst.dc(), 7, 7), RGB(255, 255, 255));  // source (8,8) does not exist: untouched
}

TEST(BitBlt, ConvertsBetweenFormats) {
  DibInfo info24 = MakeInfo(4, 4, 24);
  void* bits = nullptr;
  // The source is a 24-bit DIB section; the destination is a default canvas.
  MemoryCanvas src(CreateDIBSection(nullptr, info24.get(), DIB_RGB_COLORS, &bits, nullptr, 0));
  MemoryCanvas dst(4, 4);
  // After the copy, 128 keeps its top 6 bits, 100000, and repeating the top bits gives 10000010,
  // which is 130. 8 keeps 00001 and widens back to 8.
  Fill(src.dc(), 0, 0, 4, 4, RGB(255, 128, 8));
  ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 4, 4, src.dc(), 0, 0, SRCCOPY));
  // 565 keeps 5/6/5 bits and widens them back by repeating the top bits.
  EXPECT_EQ(GetPixel(dst.dc(), 3, 3), RGB(255, 130, 8));
}

TEST(BitBlt, MonochromeSourceTakesTextAndBackgroundColours) {
  DibInfo info1 = MakeInfo(8, 1, 1);
  // Palette entry 0 is black and entry 1 is white.
  info1.extra[0] = 0x00000000;
  info1.extra[1] = 0x00FFFFFF;
  void* bits = nullptr;
  MemoryCanvas mono(CreateDIBSection(nullptr, info1.get(), DIB_RGB_COLORS, &bits, nullptr, 0));
  static_cast<uint8_t*>(bits)[0] = 0x0F;  // left half 0, right half 1
  MemoryCanvas dst(8, 1);
  SetTextColor(dst.dc(), RGB(255, 0, 0));
  SetBkColor(dst.dc(), RGB(0, 255, 0));
  // Pixels 0 to 3 hold bit 0 and take the text colour, red. Pixels 4 to 7 hold bit 1 and take the
  // background colour, green.
  BitBlt(dst.dc(), 0, 0, 8, 1, mono.dc(), 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(dst.dc(), 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dst.dc(), 7, 0), RGB(0, 255, 0));
}

TEST(BitBlt, RasterOperationsWorkOnPixelValues) {
  struct Case {
    DWORD rop;
    COLORREF expected;
  } cases[] = {
      {SRCCOPY, RGB(0xF8, 0x00, 0xF8)},  {SRCAND, RGB(0x00, 0x00, 0xF8)},   {SRCPAINT, RGB(0xF8, 0xFF, 0xF8)},
      {SRCINVERT, RGB(0xF8, 0xFF, 0x00)}, {NOTSRCCOPY, RGB(0x00, 0xFF, 0x00)}, {DSTINVERT, RGB(0xFF, 0x00, 0x00)},
      {BLACKNESS, RGB(0, 0, 0)},          {WHITENESS, RGB(255, 255, 255)},     {PATCOPY, RGB(0x10, 0x20, 0x30)},
  };
  // Each operation works on the stored 565 bits. NOTSRCCOPY turns source red 11111 into 0 and
  // green 0 into 111111, which gives 00,FF,00 rather than 07,FF,07. DSTINVERT likewise turns
  // destination 00,FF,F8 into FF,00,00.
  for (const Case& c : cases) {
    MemoryCanvas src(2, 2), dst(2, 2);
    Fill(src.dc(), 0, 0, 2, 2, RGB(0xF8, 0x00, 0xF8));
    Fill(dst.dc(), 0, 0, 2, 2, RGB(0x00, 0xFF, 0xF8));
    HBRUSH pattern = CreateSolidBrush(RGB(0x10, 0x20, 0x30));
    // PATCOPY takes its pattern from the brush selected into the destination DC.
    HGDIOBJ old = SelectObject(dst.dc(), pattern);
    ASSERT_TRUE(BitBlt(dst.dc(), 0, 0, 2, 2, src.dc(), 0, 0, c.rop));
    COLORREF got = GetPixel(dst.dc(), 1, 1);
    // Compare at 565 precision: the pattern colour is stored in 565 too.
    MemoryCanvas probe(1, 1);
    // The probe stores the expected colour the way a canvas does, so both sides carry the same
    // rounding.
    SetPixel(probe.dc(), 0, 0, c.expected);
    EXPECT_EQ(got, GetPixel(probe.dc(), 0, 0)) << std::hex << c.rop;
    // The original brush goes back in before the pattern brush is deleted.
    SelectObject(dst.dc(), old);
    DeleteObject(pattern);
  }
}

TEST(BitBlt, OverlappingCopyWithinOneBitmapScrolls) {
  MemoryCanvas canvas(4, 6);
  // Row y is filled with red y*40, from 0 to 200.
  for (int y = 0; y < 6; ++y) Fill(canvas.dc(), 0, y, 4, y + 1, RGB(y * 40, 0, 0));
  // Down by two rows: every row must come from the picture before the copy.
  ASSERT_TRUE(BitBlt(canvas.dc(), 0, 2, 4, 4, canvas.dc(), 0, 0, SRCCOPY));
  for (int y = 2; y < 6; ++y) {
    MemoryCanvas probe(1, 1);
    SetPixel(probe.dc(), 0, 0, RGB((y - 2) * 40, 0, 0));
    EXPECT_EQ(GetPixel(canvas.dc(), 3, y), GetPixel(probe.dc(), 0, 0)) << "row " << y;
  }
}

TEST(FillRect, SystemColourBrushAndHollowBrush) {
  MemoryCanvas canvas(4, 4);
  RECT all{0, 0, 4, 4};
  // A system colour index plus one, cast to a brush handle, fills with that system colour.
  FillRect(canvas.dc(), &all, reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOWTEXT + 1)));
  EXPECT_EQ(GetPixel(canvas.dc(), 2, 2), GetSysColor(COLOR_WINDOWTEXT));
  FillRect(canvas.dc(), &all, GetSysColorBrush(COLOR_WINDOW));
  EXPECT_EQ(GetPixel(canvas.dc(), 2, 2), GetSysColor(COLOR_WINDOW));
  // NULL_BRUSH leaves the pixels untouched.
  FillRect(canvas.dc(), &all, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
  EXPECT_EQ(GetPixel(canvas.dc(), 2, 2), GetSysColor(COLOR_WINDOW));
  // A rectangle with left past right is empty, so nothing is filled.
  RECT inverted{3, 3, 1, 1};
  FillRect(canvas.dc(), &inverted, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(GetPixel(canvas.dc(), 2, 2), GetSysColor(COLOR_WINDOW));
}

}  // namespace
