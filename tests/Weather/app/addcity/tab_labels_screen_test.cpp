// The Add City sheet's four tabs on the narrow screens (240 pixels at 96 dpi, portrait and square,
// 480 at 192, and 320 at 131 dpi): each tab's label keeps clear of the tab's side lines, with
// room either side of it, rather than touching them.
#include "add_city_screen.h"

#include <win/window.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor::test {
namespace {

struct Shape {
  int width, height, dpi;
  const char* name;
};

class AddCityTabLabels : public AddCityScreen, public ::testing::WithParamInterface<Shape> {};

TEST_P(AddCityTabLabels, EachLabelKeepsClearOfItsTabsSides) {
  const Shape& shape = GetParam();
  ASSERT_NE(StartSheet(shape.width, shape.height, shape.dpi), nullptr);
  std::vector<uint8_t> png;
  Picture shot;
  ASSERT_TRUE(Call("idle 300 10000") && Call("screen", nullptr, &png) && DecodePng(png, &shot));
  Keep(png, std::string("add_city_tabs_") + shape.name + ".png");
  const HWND tabs = ChildOf(sheet_, u"SysTabControl32");
  RECT strip{};
  ASSERT_TRUE(GetWindowRect(tabs, &strip));
  // The tabs' side lines: columns dark down the whole tab row (their far edge and the page's
  // edge left out).
  const int top = strip.top + S(3), bottom = strip.bottom - S(4);
  const auto dark = [](COLORREF c) { return GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80; };
  // Each line a run of such columns (two tabs side by side each have their own): where it starts
  // and ends.
  std::vector<std::pair<int, int>> sides;
  for (int x = strip.left; x < strip.right && x < shot.width; ++x) {
    bool line = true;
    for (int y = top; y < bottom && line; ++y) line = dark(shot.At(x, y));
    if (!line) continue;
    if (!sides.empty() && x - sides.back().second <= 1) sides.back().second = x;
    else sides.push_back({x, x});
  }
  ASSERT_GE(sides.size(), 5u) << "four tabs, five side lines";
  for (size_t tab = 0; tab + 1 < 5; ++tab) {
    // The label: the dark pixels between the two side lines.
    const int left = sides[tab].second, right = sides[tab + 1].first;
    int first = -1, last = -1;
    for (int x = left + 1; x < right; ++x)
      for (int y = top; y < bottom; ++y)
        if (dark(shot.At(x, y))) {
          if (first < 0) first = x;
          last = x;
          break;
        }
    ASSERT_GE(first, 0) << "tab " << tab << " has no label";
    EXPECT_GE(first - left, S(4)) << "tab " << tab << "'s label touches its left side";
    EXPECT_GE(right - last, S(4)) << "tab " << tab << "'s label touches its right side";
  }
  ASSERT_TRUE(SoftKey(1));
  EXPECT_EQ(WaitExit(nimbra_), 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, AddCityTabLabels,
                         ::testing::Values(Shape{240, 320, 96, "240x320"}, Shape{240, 240, 96, "240x240"},
                                           Shape{480, 480, 192, "480x480"}, Shape{320, 320, 131, "320x320"}),
                         [](const auto& info) { return std::string("s") + info.param.name; });

}  // namespace
}  // namespace qor::test
