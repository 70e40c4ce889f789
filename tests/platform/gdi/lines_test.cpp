// Lines, gradients and the focus rectangle, checked pixel by pixel on small canvases.
#include "gdi_test_support.h"

#include <gtest/gtest.h>

#include <string>

using qor::test::MemoryCanvas;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

void Clear(HDC dc, int w, int h) {
  RECT all{0, 0, w, h};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

// The canvas as rows of '#' (black) and '.' (white), top row first.
std::string Picture(HDC dc, int w, int h) {
  std::string out;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) out += GetPixel(dc, x, y) == kBlack ? '#' : '.';
    out += '\n';
  }
  return out;
}

TEST(Lines, LineToLeavesOutItsEndAndMovesThePosition) {
  MemoryCanvas canvas(6, 4);
  Clear(canvas.dc(), 6, 4);
  SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
  POINT previous{-1, -1};
  ASSERT_TRUE(MoveToEx(canvas.dc(), 0, 1, &previous));
  EXPECT_EQ(previous.x, 0);
  EXPECT_EQ(previous.y, 0);
  ASSERT_TRUE(LineTo(canvas.dc(), 5, 1));
  EXPECT_EQ(GetPixel(canvas.dc(), 5, 1), kWhite);
  ASSERT_TRUE(LineTo(canvas.dc(), 5, 4));  // goes on from (5,1)
  EXPECT_EQ(Picture(canvas.dc(), 6, 4),
            "......\n"
            "######\n"
            ".....#\n"
            ".....#\n");
}

TEST(Lines, PolylineDrawsEverySegmentAndADiagonalOnePixelWide) {
  MemoryCanvas canvas(5, 5);
  Clear(canvas.dc(), 5, 5);
  HPEN pen = CreatePen(PS_SOLID, 1, kBlack);
  HGDIOBJ old = SelectObject(canvas.dc(), pen);
  POINT points[] = {{0, 0}, {4, 4}, {4, 0}};
  ASSERT_TRUE(Polyline(canvas.dc(), points, 3));
  EXPECT_EQ(Picture(canvas.dc(), 5, 5),
            "#....\n"
            ".#..#\n"
            "..#.#\n"
            "...##\n"
            "....#\n");
  // A null pen draws nothing; too few points is an error.
  Clear(canvas.dc(), 5, 5);
  SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
  EXPECT_TRUE(Polyline(canvas.dc(), points, 3));
  EXPECT_EQ(GetPixel(canvas.dc(), 0, 0), kWhite);
  EXPECT_FALSE(Polyline(canvas.dc(), points, 1));
  SelectObject(canvas.dc(), old);
  DeleteObject(pen);
}

TEST(Lines, FocusRectangleIsDottedAndUndoneByDrawingItAgain) {
  MemoryCanvas canvas(6, 4);
  Clear(canvas.dc(), 6, 4);
  RECT r{0, 0, 6, 4};
  ASSERT_TRUE(DrawFocusRect(canvas.dc(), &r));
  EXPECT_EQ(Picture(canvas.dc(), 6, 4),
            "#.#.#.\n"
            ".....#\n"
            "#.....\n"
            ".#.#.#\n");
  ASSERT_TRUE(DrawFocusRect(canvas.dc(), &r));
  EXPECT_EQ(Picture(canvas.dc(), 6, 4), "......\n......\n......\n......\n");
}

TEST(GradientFill, RunsFromTheFirstVertexColourToTheSecondInBothDirections) {
  MemoryCanvas canvas(9, 9);
  Clear(canvas.dc(), 9, 9);
  // Red 0 -> 255 across; the vertices given right to left still colour the left edge first.
  TRIVERTEX across[2] = {{9, 4, 0xFF00, 0, 0, 0}, {0, 0, 0, 0, 0, 0}};
  GRADIENT_RECT rect{0, 1};
  ASSERT_TRUE(GradientFill(canvas.dc(), across, 2, &rect, 1, GRADIENT_FILL_RECT_H));
  EXPECT_EQ(GetPixel(canvas.dc(), 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetRValue(GetPixel(canvas.dc(), 8, 3)), 255);
  EXPECT_NEAR(GetRValue(GetPixel(canvas.dc(), 4, 2)), 128, 8);
  EXPECT_EQ(GetPixel(canvas.dc(), 4, 4), kWhite);  // below the rectangle
  // Blue 255 -> 0 downwards.
  TRIVERTEX down[2] = {{0, 4, 0, 0, 0xFF00, 0}, {9, 9, 0, 0, 0, 0}};
  ASSERT_TRUE(GradientFill(canvas.dc(), down, 2, &rect, 1, GRADIENT_FILL_RECT_V));
  EXPECT_EQ(GetBValue(GetPixel(canvas.dc(), 3, 4)), 255);
  EXPECT_EQ(GetPixel(canvas.dc(), 3, 8), RGB(0, 0, 0));
  // Vertex indexes past the array and triangle meshes are refused.
  GRADIENT_RECT bad{0, 2};
  EXPECT_FALSE(GradientFill(canvas.dc(), down, 2, &bad, 1, GRADIENT_FILL_RECT_H));
  EXPECT_FALSE(GradientFill(canvas.dc(), down, 2, &rect, 1, 2));
}

}  // namespace
