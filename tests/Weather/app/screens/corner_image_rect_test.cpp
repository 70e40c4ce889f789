// The frame drawn from one corner picture: its four corners are the picture and its mirror
// images, its edges repeat the corners' inner column or row through the mask, and a picture it
// cannot use leaves it empty.
#include "screens/rows/corner_image_rect.h"

#include "pixel565.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const int kW = 4, kH = 3;  // the corner picture

// Pixel (x, y) of the corner: a colour of its own for each place (RGB565).
WORD CornerPixel(int x, int y) { return static_cast<WORD>(0x0841 * (1 + x + y * kW)); }

CBitmapBufferPtr Buffer(int format, int width, int height) {
  auto buffer = std::make_shared<CBitmapBuffer>();
  EXPECT_TRUE(buffer->Create(width, height, format));
  return buffer;
}

// The corner picture, opaque but for its inner column and row, which are half covered.
CSkinImage Corner() {
  CBitmapBufferPtr image = Buffer(BB_FORMAT_RGB565, kW, kH), mask = Buffer(BB_FORMAT_8BPP, kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      image->Row16(y)[x] = CornerPixel(x, y);
      mask->Row(y)[x] = (x == kW - 1 || y == kH - 1) ? 128 : 255;
    }
  return CSkinImage(image, mask);
}

WORD At(const CBitmapBuffer& buffer, int x, int y) { return buffer.Row16(y)[x]; }

WORD Half(WORD pixel) { return qor::layout::BlendPixel(0, pixel, 128); }

TEST(CornerImageRect, TheFourCornersAreThePictureAndItsMirrors) {
  CCornerImageRect frame;
  ASSERT_EQ(S_OK, frame.Init(Corner()));
  CBitmapBufferPtr target = Buffer(BB_FORMAT_RGB565, 20, 12);
  const RECT rect{2, 1, 18, 11};  // 16 x 10
  frame.Draw(*target, rect);
  for (int y = 0; y < kH - 1; ++y)
    for (int x = 0; x < kW - 1; ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      EXPECT_EQ(CornerPixel(x, y), At(*target, rect.left + x, rect.top + y)) << "top left";
      EXPECT_EQ(CornerPixel(x, y), At(*target, rect.right - 1 - x, rect.top + y)) << "top right, left to right";
      EXPECT_EQ(CornerPixel(x, y), At(*target, rect.left + x, rect.bottom - 1 - y)) << "bottom left, upside down";
      EXPECT_EQ(CornerPixel(x, y), At(*target, rect.right - 1 - x, rect.bottom - 1 - y)) << "bottom right, both";
    }
  EXPECT_EQ(0, At(*target, 1, 1)) << "nothing outside the rectangle";
  EXPECT_EQ(0, At(*target, 18, 10));
}

TEST(CornerImageRect, TheEdgesRepeatTheInnerColumnAndRowThroughTheMask) {
  CCornerImageRect frame;
  ASSERT_EQ(S_OK, frame.Init(Corner()));
  CBitmapBufferPtr target = Buffer(BB_FORMAT_RGB565, 20, 12);
  const RECT rect{2, 1, 18, 11};
  frame.Draw(*target, rect);
  // Top and bottom edges: each line is the inner column's pixel of that line, half blended.
  for (int x = rect.left + kW; x < rect.right - kW; ++x)
    for (int y = 0; y < kH; ++y) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      EXPECT_EQ(Half(CornerPixel(kW - 1, y)), At(*target, x, rect.top + y));
      EXPECT_EQ(Half(CornerPixel(kW - 1, y)), At(*target, x, rect.bottom - 1 - y));
    }
  // Left and right edges: each column is the inner row's pixel of that column.
  for (int y = rect.top + kH; y < rect.bottom - kH; ++y)
    for (int x = 0; x < kW; ++x) {
      SCOPED_TRACE(testing::Message() << x << "," << y);
      EXPECT_EQ(Half(CornerPixel(x, kH - 1)), At(*target, rect.left + x, y));
      EXPECT_EQ(Half(CornerPixel(x, kH - 1)), At(*target, rect.right - 1 - x, y));
    }
  EXPECT_EQ(0, At(*target, 10, 6)) << "the inside is left as it was";
}

TEST(CornerImageRect, TheTopPartDrawsOnlyTheTopCornersAndEdge) {
  CTopPartCornerImageRect frame;
  ASSERT_EQ(S_OK, frame.Init(Corner()));
  CBitmapBufferPtr target = Buffer(BB_FORMAT_RGB565, 20, 12);
  frame.Draw(*target, RECT{2, 1, 18, 11});
  EXPECT_EQ(CornerPixel(0, 0), At(*target, 2, 1));
  EXPECT_EQ(CornerPixel(0, 0), At(*target, 17, 1));
  EXPECT_EQ(Half(CornerPixel(kW - 1, 0)), At(*target, 9, 1));
  for (int y = 1 + kH; y < 11; ++y) {
    EXPECT_EQ(0, At(*target, 2, y)) << y;
    EXPECT_EQ(0, At(*target, 17, y)) << y;
  }
}

TEST(CornerImageRect, APictureItCannotUseLeavesItEmpty) {
  const CSkinImage good = Corner();
  const struct {
    const char* what;
    CSkinImage picture;
  } cases[] = {
      {"no mask", CSkinImage(good.Image(), nullptr)},
      {"no picture", CSkinImage(nullptr, good.Mask())},
      {"a 32-bit picture", CSkinImage(Buffer(BB_FORMAT_32BPP, kW, kH), good.Mask())},
      {"a 16-bit mask", CSkinImage(good.Image(), Buffer(BB_FORMAT_RGB565, kW, kH))},
      {"a mask of another size", CSkinImage(good.Image(), Buffer(BB_FORMAT_8BPP, kW + 1, kH))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CCornerImageRect frame;
    ASSERT_EQ(S_OK, frame.Init(good));
    EXPECT_EQ(E_FAIL, frame.Init(c.picture));
    EXPECT_TRUE(frame.IsEmpty());
    CBitmapBufferPtr target = Buffer(BB_FORMAT_RGB565, 20, 12);
    frame.Draw(*target, RECT{2, 1, 18, 11});
    EXPECT_EQ(0, At(*target, 2, 1));
  }
  // An 8-bit picture is one it can use.
  CBitmapBufferPtr grey = Buffer(BB_FORMAT_8BPP, kW, kH);
  CCornerImageRect frame;
  EXPECT_EQ(S_OK, frame.Init(CSkinImage(grey, good.Mask())));
  EXPECT_FALSE(frame.IsEmpty());
}

}  // namespace
