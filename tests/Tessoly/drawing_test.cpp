// The item's pixel work: images cut into cells by squares or by markers, cells blended by their
// opacity, rectangles scaled and filled, the clock hands' rotated blit, the 16-bit blend of the
// shell's icon, and the hands' angles.
#include "dib_ops.h"
#include "picture_helpers.h"
#include "temp_device.h"
#include "today_view.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

using namespace tessoly_test;

class Drawing : public qor::test::DeviceTest {};

// A strip of `cells` squares of side s: cell i's picture is grey 10*(i+1), its mask `alpha`.
HBITMAP Strip(int side, int cells, uint8_t alpha) {
  return MakeBitmap(2 * side, side * cells, [=](int x, int y) {
    if (x >= side) return Rgb{alpha, alpha, alpha};
    const uint8_t v = static_cast<uint8_t>(10 * (y / side + 1));
    return Rgb{v, v, v};
  });
}

TEST_F(Drawing, SquaresCutTheStripByItsHalfWidth) {
  HBITMAP strip = Strip(16, 6, 255);
  CSlicedBitmap image;
  ASSERT_TRUE(image.LoadInSquares(strip));
  DeleteObject(strip);
  EXPECT_EQ(image.CellCount(), 6);
  EXPECT_EQ(image.CellWidth(), 16);
  ASSERT_NE(image.GetCell(5), nullptr);
  EXPECT_EQ(image.GetCell(5)->top, 80);
  EXPECT_EQ(image.GetCell(5)->height, 16);
  EXPECT_EQ(image.GetCell(6), nullptr);
  EXPECT_EQ(image.GetCell(-1), nullptr);
}

TEST_F(Drawing, ImagesOfOddWidthOrWithoutAClosingMarkerAreRefused) {
  CSlicedBitmap image;
  HBITMAP odd = MakeBitmap(5, 4, [](int, int) { return Rgb{0, 0, 0}; });
  EXPECT_FALSE(image.LoadInSquares(odd));
  EXPECT_FALSE(image.LoadWithMarkers(odd));
  DeleteObject(odd);
  // Grey in the mask half is opacity, never a marker, whatever its level.
  HBITMAP grey = MakeBitmap(8, 6, [](int x, int y) { return x >= 4 ? Rgb{uint8_t(y * 40), uint8_t(y * 40), uint8_t(y * 40)} : Rgb{1, 2, 3}; });
  EXPECT_FALSE(image.LoadWithMarkers(grey));
  EXPECT_FALSE(image.IsLoaded());
  DeleteObject(grey);
}

TEST_F(Drawing, MarkersCloseCellsAndSetAnchors) {
  // 20 rows: closing markers in the first mask column at rows 9 and 19, an anchor at (5, 4), and
  // a marker right of a closing one in row 9, which already counts for the second cell.
  HBITMAP marked = MakeBitmap(16, 20, [](int x, int y) {
    if (x == 8 && (y == 9 || y == 19)) return Rgb{0, 0, 255};
    if (x == 8 + 5 && y == 4) return Rgb{255, 0, 0};
    if (x == 8 + 3 && y == 9) return Rgb{0, 255, 0};
    return x >= 8 ? Rgb{200, 200, 200} : Rgb{9, 9, 9};
  });
  CSlicedBitmap image;
  ASSERT_TRUE(image.LoadWithMarkers(marked));
  DeleteObject(marked);
  ASSERT_EQ(image.CellCount(), 2);
  EXPECT_EQ(image.GetCell(0)->top, 0);
  EXPECT_EQ(image.GetCell(0)->height, 10);
  EXPECT_EQ(image.GetCell(0)->anchorX, 5);
  EXPECT_EQ(image.GetCell(0)->anchorY, 4);
  EXPECT_EQ(image.GetCell(1)->top, 10);
  EXPECT_EQ(image.GetCell(1)->height, 10);
  EXPECT_EQ(image.GetCell(1)->anchorX, 3);
  EXPECT_EQ(image.GetCell(1)->anchorY, -1);
}

TEST_F(Drawing, CellsBlendByTheMaskRedOver256) {
  struct Case {
    uint8_t alpha;
    uint8_t expected;  // source 200 over destination 100
  } cases[] = {{0, 100}, {255, 199}, {128, 149}, {64, 124}};
  for (const Case& c : cases) {
    HBITMAP strip = MakeBitmap(4, 2, [&](int x, int) { return x >= 2 ? Rgb{c.alpha, 0, 0} : Rgb{200, 200, 200}; });
    CSlicedBitmap image;
    ASSERT_TRUE(image.LoadInSquares(strip));
    DeleteObject(strip);
    CDibBitmap target;
    ASSERT_TRUE(target.Create(4, 4));
    Fill(target, Rgb{100, 100, 100});
    DrawCell(target, image, 0, 1, 1);
    EXPECT_EQ(PixelOf(target, 1, 1).g, c.expected) << "alpha " << int(c.alpha);
    EXPECT_EQ(PixelOf(target, 0, 0).g, 100);
    EXPECT_EQ(PixelOf(target, 3, 3).g, 100);
    // Doubled: each source pixel covers 2 x 2, clipped at the edge.
    Fill(target, Rgb{100, 100, 100});
    DrawCell(target, image, 0, 1, 1, true);
    EXPECT_EQ(PixelOf(target, 3, 3).g, c.expected);
  }
}

TEST_F(Drawing, ScaleAndFillStayInsideTheDib) {
  CDibBitmap target;
  ASSERT_TRUE(target.Create(3, 2));
  Fill(target, Rgb{200, 100, 10});
  ScaleDibRect(target, RECT{-5, -5, 1, 10}, 140);
  EXPECT_EQ(PixelOf(target, 0, 1), (Rgb{255, 140, 14}));
  ScaleDibRect(target, RECT{1, 0, 2, 1}, 85);
  EXPECT_EQ(PixelOf(target, 1, 0), (Rgb{170, 85, 8}));
  FillDibRect(target, RECT{2, 0, 9, 9}, RGB(1, 2, 3));
  EXPECT_EQ(PixelOf(target, 2, 1), (Rgb{1, 2, 3}));
  EXPECT_EQ(PixelOf(target, 1, 1), (Rgb{200, 100, 10}));
}

// A hand: a cell of 8 x 3 with an opaque bar on its middle row, anchor at (1, 1).
HBITMAP Hand() {
  return MakeBitmap(16, 3, [](int x, int y) {
    if (x == 8 && y == 2) return Rgb{0, 0, 1};          // closes the cell (opacity 0)
    if (x == 8 + 1 && y == 1) return Rgb{255, 255, 254};  // anchor (opacity 255)
    if (x >= 8) return y == 1 ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
    return Rgb{255, 0, 0};
  });
}

TEST_F(Drawing, TheRotatedBlitTurnsTheCellAboutItsAnchor) {
  HBITMAP bitmap = Hand();
  CSlicedBitmap hand;
  ASSERT_TRUE(hand.LoadWithMarkers(bitmap));
  DeleteObject(bitmap);
  ASSERT_EQ(hand.GetCell(0)->anchorX, 1);
  CDibBitmap target;
  ASSERT_TRUE(target.Create(20, 20));
  const Rgb back{0, 0, 100};
  // At 0 degrees the bar runs right from the point, with red blended over at 255 (x 255 >> 8).
  Fill(target, back);
  DrawRotatedCell(target, hand, 10, 10, 0, false);
  EXPECT_EQ(PixelOf(target, 15, 10), (Rgb{254, 0, 0}));
  EXPECT_EQ(PixelOf(target, 9, 10), (Rgb{254, 0, 0}));
  EXPECT_EQ(PixelOf(target, 15, 11), back) << "zero opacity leaves the destination";
  EXPECT_EQ(PixelOf(target, 5, 10), back);
  // At 90 degrees (clockwise on screen) it points down; at 270 up.
  Fill(target, back);
  DrawRotatedCell(target, hand, 10, 10, 90, false);
  EXPECT_EQ(PixelOf(target, 10, 15).r, 254);
  EXPECT_EQ(PixelOf(target, 15, 10), back);
  Fill(target, back);
  DrawRotatedCell(target, hand, 10, 10, 270, false);
  EXPECT_EQ(PixelOf(target, 10, 5).r, 254);
  EXPECT_EQ(PixelOf(target, 10, 15), back);
  // Magnified the bar reaches twice as far.
  Fill(target, back);
  DrawRotatedCell(target, hand, 2, 10, 0, true);
  EXPECT_EQ(PixelOf(target, 14, 10).r, 254);
}

TEST_F(Drawing, HandAnglesFollowTheTime) {
  SYSTEMTIME time{};
  time.wHour = 10;
  time.wMinute = 30;
  EXPECT_EQ(HourHandAngle(time), (314 + 270) % 360);
  EXPECT_EQ(MinuteHandAngle(time), (180 + 270) % 360);
  time.wHour = 3;
  time.wMinute = 0;
  EXPECT_EQ(HourHandAngle(time), 0) << "3 o'clock: the image's own direction";
  time.wHour = 12;
  EXPECT_EQ(HourHandAngle(time), 270) << "12 o'clock points up";
}

TEST_F(Drawing, TheShellIconBlendsOnto565) {
  HBITMAP strip = MakeBitmap(8, 4, [](int x, int y) {
    if (x >= 4) return y == 0 ? Rgb{0, 0, 0} : y == 1 ? Rgb{255, 255, 255} : Rgb{128, 128, 128};
    return Rgb{255, 0, 255};
  });
  CSlicedBitmap image;
  ASSERT_TRUE(image.LoadInSquares(strip));
  DeleteObject(strip);
  struct {
    BITMAPINFOHEADER header;
    DWORD masks[3];
  } info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = 4;
  info.header.biHeight = 4;
  info.header.biPlanes = 1;
  info.header.biBitCount = 16;
  info.header.biCompression = BI_BITFIELDS;
  info.masks[0] = 0xF800;
  info.masks[1] = 0x07E0;
  info.masks[2] = 0x001F;
  void* bits = nullptr;
  HBITMAP target = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(target, nullptr);
  auto* pixels = static_cast<WORD*>(bits);
  for (int i = 0; i < 16; ++i) pixels[i] = 0x07E0;  // green
  ASSERT_TRUE(BlendCellTo565(target, image, 0, RECT{0, 0, 4, 4}));
  // Rows bottom-up: the cell's row 0 (a = 0) lands on screen row 0, the last in memory.
  auto at = [&](int x, int y) { return pixels[(3 - y) * 4 + x]; };
  EXPECT_EQ(at(0, 0), 0x07E0) << "a = 0 leaves the pixel";
  EXPECT_EQ(at(0, 1), 0xF81F) << "a = 255 writes the source";
  // a = 128: red (0 * 128 + 255 * 128) / 256 = 127 -> 15, green (255 * 128) / 256 = 127 -> 31.
  EXPECT_EQ(at(0, 2), (15 << 11) | (31 << 5) | 15);
  CDibBitmap notSixteen;
  ASSERT_TRUE(notSixteen.Create(4, 4));
  EXPECT_FALSE(BlendCellTo565(notSixteen.Handle(), image, 0, RECT{0, 0, 4, 4}));
  DeleteObject(target);
}

// The item composes on a 24-bit DIB and shows on the 16-bit 5-6-5 screen. Its background is
// brought to the screen's colours in place and the composed DIB packed into the screen's image
// by the item itself: the pixels must be those the screen's own surface gives, through the
// platform's copies, for every colour (the channels' low bits, all-ones and all-zeros included).
TEST_F(Drawing, ScreenColoursAreThoseTheScreensSurfaceGives) {
  const COLORREF colours[] = {RGB(0, 0, 0),      RGB(255, 255, 255), RGB(7, 3, 7),     RGB(8, 4, 8),
                              RGB(250, 190, 40), RGB(40, 86, 153),   RGB(123, 45, 201), RGB(255, 1, 254)};
  const int count = static_cast<int>(std::size(colours));
  HDC screen = GetDC(nullptr);
  HDC surfaceDc = CreateCompatibleDC(screen);
  HBITMAP surface = CreateCompatibleBitmap(screen, count, 1);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(surfaceDc, surface);
  CDibBitmap composed;
  ASSERT_TRUE(composed.Create(count, 1));
  for (int i = 0; i < count; ++i) {
    const RECT pixel{i, 0, i + 1, 1};
    HBRUSH brush = CreateSolidBrush(colours[i]);
    FillRect(surfaceDc, &pixel, brush);
    FillRect(composed.GetDC(), &pixel, brush);
    DeleteObject(brush);
  }
  // The background as the screen's surface holds it, widened into a DIB by the platform...
  CDibBitmap widened;
  ASSERT_TRUE(widened.Create(count, 1));
  BitBlt(widened.GetDC(), 0, 0, count, 1, surfaceDc, 0, 0, SRCCOPY);
  // ...is what the item's DIB holds once brought to the screen's colours.
  QuantizeTo565(composed);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(i);
    for (int b = 0; b < 3; ++b) EXPECT_EQ(composed.Pixel(i, 0)[b], widened.Pixel(i, 0)[b]) << "byte " << b;
  }
  // Packing a DIB of any colours gives what the platform's copy onto the screen's surface gives.
  CDibBitmap any;
  ASSERT_TRUE(any.Create(count, 1));
  for (int i = 0; i < count; ++i) {
    any.Pixel(i, 0)[0] = GetBValue(colours[i]);
    any.Pixel(i, 0)[1] = GetGValue(colours[i]);
    any.Pixel(i, 0)[2] = GetRValue(colours[i]);
  }
  CMemoryDC image;
  ASSERT_TRUE(image.Create(count, 1));
  ASSERT_TRUE(PackTo565(any, image));
  BitBlt(surfaceDc, 0, 0, count, 1, any.GetDC(), 0, 0, SRCCOPY);
  for (int i = 0; i < count; ++i)
    EXPECT_EQ(GetPixel(image.DC(), i, 0), GetPixel(surfaceDc, i, 0)) << i;
  CMemoryDC other;
  ASSERT_TRUE(other.Create(count + 1, 1));
  EXPECT_FALSE(PackTo565(any, other)) << "sizes differ";
  SelectObject(surfaceDc, old);
  DeleteObject(surface);
  DeleteDC(surfaceDc);
}

}  // namespace
