// Icons made from bits, and image lists stretching them into their cells.
#include <win/imagelist.h>
#include <win/kernel.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using qor::icons::IconPixels;

// A side x side icon: colour per pixel from a function, transparent where clear says so.
template <class Color, class Clear>
HICON MakeIcon(int side, Color color, Clear clear) {
  // Mask rows hold one bit per pixel and are padded to whole 16-bit words: side 10 needs 2 bytes a
  // row, and so do sides 2 and 16.
  const int maskStride = ((side + 15) / 16) * 2;
  std::vector<BYTE> bits(static_cast<size_t>(side * side) * 4, 0);
  std::vector<BYTE> mask(static_cast<size_t>(maskStride * side), 0);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const uint32_t rgb = color(x, y);
      BYTE* p = &bits[static_cast<size_t>(y * side + x) * 4];
      // The colour value's bytes go in from low to high, and the fourth byte stays 0; the test
      // below expects the value to read back unchanged.
      p[0] = static_cast<BYTE>(rgb);
      p[1] = static_cast<BYTE>(rgb >> 8);
      p[2] = static_cast<BYTE>(rgb >> 16);
      // Pixel x's bit sits in byte x / 8, taken from the most significant bit first: for x = 9
      // that is byte 1, bit 0x40.
      if (clear(x, y)) mask[static_cast<size_t>(y * maskStride + x / 8)] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
  }
  return CreateIcon(nullptr, side, side, 1, 32, mask.data(), bits.data());
}

// EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning void; on
// failure an empty IconPixels is returned.
IconPixels Read(HICON icon) {
  IconPixels pixels;
  EXPECT_TRUE(qor::icons::ReadIconPixels(icon, &pixels));
  return pixels;
}

TEST(Icons, CreatedFromBitsWithOddWidthMaskRows) {
  // 10 pixels wide: each mask row is padded to 2 bytes.
  HICON icon = MakeIcon(10, [](int x, int y) { return static_cast<uint32_t>(x * 16 + y); },
                        [](int x, int) { return x == 9; });
  ASSERT_NE(icon, nullptr);
  IconPixels pixels = Read(icon);
  ASSERT_EQ(pixels.width, 10);
  // Index 3 * 10 + 2 is pixel x = 2, y = 3, whose colour is 2 * 16 + 3 = 35.
  EXPECT_EQ(pixels.colors[3 * 10 + 2], 2u * 16 + 3);
  for (int y = 0; y < 10; ++y) {
    EXPECT_EQ(pixels.transparent[static_cast<size_t>(y * 10 + 9)], 1);
    EXPECT_EQ(pixels.transparent[static_cast<size_t>(y * 10 + 8)], 0);
  }
  EXPECT_TRUE(DestroyIcon(icon));
  // A destroyed handle no longer reads.
  EXPECT_FALSE(qor::icons::ReadIconPixels(icon, &pixels));
}

TEST(Icons, UnsupportedShapesAreRefused) {
  std::vector<BYTE> bytes(64 * 64 * 4);
  // 16 bits per pixel is refused with ERROR_INVALID_PARAMETER; zero width and a null mask are
  // refused too.
  EXPECT_EQ(CreateIcon(nullptr, 8, 8, 1, 16, bytes.data(), bytes.data()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(CreateIcon(nullptr, 0, 8, 1, 32, bytes.data(), bytes.data()), nullptr);
  EXPECT_EQ(CreateIcon(nullptr, 8, 8, 1, 32, nullptr, bytes.data()), nullptr);
  EXPECT_FALSE(DestroyIcon(nullptr));
  IconPixels malformed;
  malformed.width = 4;
  malformed.height = 4;
  // Width and height are set, but the pixel vectors are left empty.
  EXPECT_EQ(qor::icons::CreateIconFromPixels(malformed), nullptr);
}

TEST(ImageList, IconsAreStretchedIntoTheCellAndTakenBack) {
  // Four quadrants of colour, the bottom right one transparent.
  auto quadrant = [](int x, int y) { return static_cast<uint32_t>((x < 8 ? 0x10 : 0x20) | (y < 8 ? 0x100 : 0x200)); };
  HICON icon = MakeIcon(16, quadrant, [](int x, int y) { return x >= 8 && y >= 8; });
  // 4 x 4 cells, so the 16 x 16 icon shrinks by 4 on each side.
  HIMAGELIST list = ImageList_Create(4, 4, ILC_MASK, 1, 1);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(ImageList_GetImageCount(list), 0);
  // Replacing needs an existing index; after SetImageCount(1), image 0 exists and can be replaced.
  EXPECT_EQ(ImageList_ReplaceIcon(list, 0, icon), -1) << "no image 0 yet";
  EXPECT_TRUE(ImageList_SetImageCount(list, 1));
  EXPECT_EQ(ImageList_ReplaceIcon(list, 0, icon), 0);
  EXPECT_EQ(ImageList_AddIcon(list, icon), 1);
  EXPECT_EQ(ImageList_GetImageCount(list), 2);
  int cx = 0, cy = 0;
  EXPECT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
  EXPECT_EQ(cx, 4);
  EXPECT_EQ(cy, 4);

  // ILD_TRANSPARENT brings the mask back with the image, while ILD_NORMAL gives an opaque copy.
  HICON masked = ImageList_GetIcon(list, 0, ILD_TRANSPARENT);
  HICON opaque = ImageList_GetIcon(list, 0, ILD_NORMAL);
  EXPECT_EQ(ImageList_GetIcon(list, 2, ILD_NORMAL), nullptr);
  IconPixels m = Read(masked);
  IconPixels o = Read(opaque);
  ASSERT_EQ(m.width, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const size_t i = static_cast<size_t>(y * 4 + x);
      // The source's clear quadrant, 8..15 on both axes, lands on 2..3 in the cell.
      const bool clear = x >= 2 && y >= 2;
      EXPECT_EQ(m.transparent[i], clear ? 1 : 0) << x << "," << y;
      EXPECT_EQ(o.transparent[i], 0);
      if (clear) {
        EXPECT_EQ(o.colors[i], 0u) << "clear parts show black";
      } else {
        // Each cell pixel is expected to match the source at (x * 4, y * 4): for example, (1, 3)
        // maps to (4, 12), which is 0x10 | 0x200 = 0x210.
        EXPECT_EQ(m.colors[i], quadrant(x * 4, y * 4));
      }
    }
  }
  for (HICON each : {icon, masked, opaque}) EXPECT_TRUE(DestroyIcon(each));
  EXPECT_TRUE(ImageList_Destroy(list));
  // A second destroy fails, and a destroyed list counts 0 images.
  EXPECT_FALSE(ImageList_Destroy(list));
  EXPECT_EQ(ImageList_GetImageCount(list), 0);
}

TEST(ImageList, WithoutAMaskEveryImageIsOpaque) {
  HICON icon = MakeIcon(2, [](int, int) { return 0xABCDEFu; }, [](int x, int) { return x == 1; });
  // ILC_COLOR without ILC_MASK: the list keeps no mask.
  HIMAGELIST list = ImageList_Create(2, 2, ILC_COLOR, 0, 1);
  ASSERT_EQ(ImageList_AddIcon(list, icon), 0);
  HICON back = ImageList_GetIcon(list, 0, ILD_TRANSPARENT);
  IconPixels pixels = Read(back);
  EXPECT_EQ(pixels.transparent, (std::vector<uint8_t>{0, 0, 0, 0}));
  // The source's clear column x = 1 (indices 1 and 3) comes back black but opaque.
  EXPECT_EQ(pixels.colors, (std::vector<uint32_t>{0xABCDEF, 0, 0xABCDEF, 0}));
  // A zero width is refused, and adding a null icon returns -1.
  EXPECT_EQ(ImageList_Create(0, 2, ILC_MASK, 1, 1), nullptr);
  EXPECT_EQ(ImageList_AddIcon(list, nullptr), -1);
  DestroyIcon(back);
  DestroyIcon(icon);
  ImageList_Destroy(list);
}

}  // namespace
