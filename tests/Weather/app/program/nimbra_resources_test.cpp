// The weather program's own resources as it is built with them: its icon at the sizes a
// launcher asks for, a sun (yellow) and a cloud (white) on a clear ground, and its texts by number.
#include "temp_device.h"

#include <win/imagelist.h>
#include <win/resource_images.h>
#include <win/modules.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class NimbraResources : public qor::test::DeviceTest {};

TEST_F(NimbraResources, TheProgramIconComesAtEachSize) {
  for (int side : {16, 32, 64}) {
    HICON icon = static_cast<HICON>(LoadImageW(nullptr, MAKEINTRESOURCE(101), IMAGE_ICON, side, side, 0));
    ASSERT_TRUE(icon) << side;
    qor::icons::IconPixels pixels;
    ASSERT_TRUE(qor::icons::ReadIconPixels(icon, &pixels));
    EXPECT_EQ(pixels.width, side);
    EXPECT_EQ(pixels.height, side);
    // Colours are 0xRRGGBB.
    const auto count = [&](auto matches) {
      int n = 0;
      for (size_t i = 0; i < pixels.colors.size(); ++i) {
        const uint32_t c = pixels.colors[i];
        n += !pixels.transparent[i] && matches(int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF));
      }
      return n;
    };
    const int area = side * side;
    EXPECT_GT(std::count(pixels.transparent.begin(), pixels.transparent.end(), 1), area / 10) << "a clear ground";
    EXPECT_GT(count([](int r, int g, int b) { return r > 200 && g > 150 && b < 100; }), area / 40)
        << "the sun at " << side;
    EXPECT_GT(count([](int r, int g, int b) { return r > 220 && g > 220 && b > 220; }), area / 20)
        << "the cloud at " << side;
    DestroyIcon(icon);
  }
}

TEST_F(NimbraResources, TextsByNumber) {
  WCHAR text[128];
  ASSERT_GT(LoadStringW(nullptr, 62, text, 128), 0);
  EXPECT_EQ(std::u16string(text), u"You can only add 10 cities. Please delete any city to add a new one.");
  ASSERT_GT(LoadStringW(nullptr, 65009, text, 128), 0);
  EXPECT_EQ(std::u16string(text), u"Please select city.");
}

}  // namespace
