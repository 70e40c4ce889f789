// The menus the soft-key bar opens stand on the key that opened them: the City screen's Menu key
// (the bar's right half) opens its menu just above the bar, against the screen's right edge, in
// portrait at 96 dpi and in landscape at 192. Opened by the key it shows its first entry
// highlighted; opened by a tap on the bar's button, nothing. Driven through the screen program.
#include "nimbra_device.h"

#include <win/window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>

namespace qor::test {
namespace {

struct MenuScreen {
  const char* name;
  int width, height, dpi;
  int barTop;  // the first row of the soft-key bar (the task bar and the window above it)
  RECT menu;   // the menu's blue, inside its one-pixel frame: 180 x 90 units in all (three entries)
};

void PrintTo(const MenuScreen& screen, std::ostream* out) { *out << screen.name; }

// The menu's own blue, as the 16-bit screen shows it through the box's slight transparency.
bool IsMenuBlue(COLORREF c) {
  return std::abs(GetRValue(c) - 0x20) <= 12 && std::abs(GetGValue(c) - 0x30) <= 12 && std::abs(GetBValue(c) - 0x50) <= 12;
}
int Brightness(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); }

class NimbraPopupMenusTest : public NimbraDevice, public ::testing::WithParamInterface<MenuScreen> {
 protected:
  int S(int units) const { return units * GetParam().dpi / 96; }
  // The rectangle the menu's blue covers on the screen, below the task bar.
  RECT MenuBox(const Picture& shot) const {
    RECT box{shot.width, shot.height, -1, -1};
    for (int y = S(26); y < shot.height; ++y)
      for (int x = 0; x < shot.width; ++x) {
        if (!IsMenuBlue(shot.At(x, y))) continue;
        box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                   std::max<LONG>(box.bottom, y + 1)};
      }
    return box;
  }
  // The brightness of the menu's first and second entries at their right end, where no text is.
  std::pair<int, int> Entries(const Picture& shot) const {
    const RECT& m = GetParam().menu;
    const int x = m.right - S(12);
    return {Brightness(shot.At(x, m.top + S(6 + 13))), Brightness(shot.At(x, m.top + S(6 + 26 + 13)))};
  }
};

TEST_P(NimbraPopupMenusTest, TheMenuKeysMenuStandsOnTheBarAtItsRightEnd) {
  const MenuScreen& screen = GetParam();
  UseScreen(screen.width, screen.height, screen.dpi);
  pid_t nimbra = 0;
  const HWND window = StartOnBerlin(&nimbra);
  ASSERT_NE(window, nullptr);
  Shot(std::string(screen.name) + "_0_page");  // the page drawn, the window taking keys
  ASSERT_TRUE(Call("key softkey1"));  // the City screen, with its bar: Back, Menu
  const Picture cities = Shot(std::string(screen.name) + "_1_cities");

  ASSERT_TRUE(Call("key softkey2"));
  const Picture byKey = Shot(std::string(screen.name) + "_2_menu_by_key");
  const RECT box = MenuBox(byKey);
  EXPECT_EQ(box.left, screen.menu.left);
  EXPECT_EQ(box.top, screen.menu.top);
  EXPECT_EQ(box.right, screen.menu.right);
  EXPECT_EQ(box.bottom, screen.menu.bottom);
  // Its frame's last row lies on the bar's first, its last column is the screen's.
  EXPECT_EQ(box.bottom + 1, screen.barTop) << "the menu stands on the bar";
  EXPECT_EQ(box.right + 1, screen.width) << "at the bar's right end";
  const int middleX = (box.left + box.right) / 2, middleY = (box.top + box.bottom) / 2;
  for (const POINT frame : {POINT{box.left - 1, middleY}, POINT{screen.width - 1, middleY}, POINT{middleX, box.top - 1},
                            POINT{middleX, screen.barTop - 1}})
    EXPECT_GT(Brightness(byKey.At(frame.x, frame.y)), 3 * 150) << "the frame at " << frame.x << "," << frame.y;
  const auto [keyFirst, keySecond] = Entries(byKey);
  EXPECT_GT(keyFirst, keySecond + 60) << "the first entry highlighted";

  // The key closes it again; a tap on the bar's Menu button opens it at the same place, with no
  // entry highlighted.
  ASSERT_TRUE(Call("key softkey2"));
  EXPECT_EQ(Shot(std::string(screen.name) + "_3_closed", cities.Hash()).Hash(), cities.Hash());
  ASSERT_TRUE(Call("tap " + std::to_string(screen.width * 3 / 4) + " " + std::to_string(screen.barTop + S(12))));
  const Picture byPen = Shot(std::string(screen.name) + "_4_menu_by_tap");
  const RECT tapped = MenuBox(byPen);
  EXPECT_TRUE(tapped.left == box.left && tapped.top == box.top && tapped.right == box.right && tapped.bottom == box.bottom)
      << tapped.left << "," << tapped.top << " " << tapped.right << "," << tapped.bottom;
  const auto [penFirst, penSecond] = Entries(byPen);
  EXPECT_EQ(penFirst, penSecond) << "nothing highlighted";
  EXPECT_EQ(penFirst, keySecond);

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitExit(nimbra), 0);
}

// 240 x 320 at 96 dpi: the window 294 high under the 26-pixel task bar, its bar 24 high at its
// foot. 640 x 480 at 192 dpi takes the landscape layouts: the bar 48 high under 380 pixels.
INSTANTIATE_TEST_SUITE_P(Screens, NimbraPopupMenusTest,
                         ::testing::Values(MenuScreen{"portrait_240x320", 240, 320, 96, 296, {61, 207, 239, 295}},
                                           MenuScreen{"landscape_640x480", 640, 480, 192, 432, {281, 253, 639, 431}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qor::test
