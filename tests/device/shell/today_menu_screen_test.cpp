// The Today item's menu three levels deep (View > View Mode) at every shape of the device, opened
// as a person opens it: the pen held on the item, then the device's keys or the pen. Whatever the
// screen, no menu in sight lies on another's entries, every menu in sight is whole on the screen,
// and each level answers the keys and the pen; a submenu with no room beside its parent takes the
// parent's place, and Left, Escape or a tap outside bring the parent back.
#include "device_shapes.h"
#include "today_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

namespace qor::test {
namespace {

using Shape = DeviceShape;

struct MenuWindow {
  HWND window;
  RECT rect;
  bool visible;
};

BOOL CALLBACK CollectMenuWindow(HWND hwnd, LPARAM into) {
  WCHAR name[16] = {};
  GetClassNameW(hwnd, name, 16);
  RECT rect{};
  if (std::u16string(name) == u"#32768" && GetWindowRect(hwnd, &rect))
    reinterpret_cast<std::vector<MenuWindow>*>(into)->push_back({hwnd, rect, IsWindowVisible(hwnd) != FALSE});
  return TRUE;
}

std::string Describe(const RECT& r) {
  std::ostringstream text;
  text << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
  return text.str();
}

class TodayMenuAtShape : public TodayDevice, public ::testing::WithParamInterface<Shape> {
 protected:
  int Border() const { return (dpi_ + 48) / 96; }  // a menu's one-pixel border at the device's dpi

  // The open menu's levels, the first opened first (window handles grow as windows are made).
  static std::vector<MenuWindow> MenuLevels() {
    std::vector<MenuWindow> levels;
    EnumWindows(&CollectMenuWindow, reinterpret_cast<LPARAM>(&levels));
    std::sort(levels.begin(), levels.end(), [](const MenuWindow& a, const MenuWindow& b) {
      return reinterpret_cast<ULONG_PTR>(a.window) < reinterpret_cast<ULONG_PTR>(b.window);
    });
    return levels;
  }

  // The levels once `count` are open and the screen has painted them.
  std::vector<MenuWindow> WaitForLevels(size_t count) {
    WaitUntil([&] { return MenuLevels().size() == count; });
    Call("idle 200 5000");
    return MenuLevels();
  }

  // What a person sees: each level in sight is whole on the screen, the deepest level is in sight,
  // and no level in sight lies on the entries (inside the border) of another.
  void ExpectEveryEntryInSight(const std::vector<MenuWindow>& levels, const std::string& when) {
    SCOPED_TRACE(when);
    ASSERT_FALSE(levels.empty()) << "no menu open";
    EXPECT_TRUE(levels.back().visible) << "the deepest level, which takes the keys, is not in sight";
    const Shape shape = GetParam();
    const int b = Border();
    for (size_t i = 0; i < levels.size(); ++i) {
      if (!levels[i].visible) continue;
      const RECT& r = levels[i].rect;
      EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= shape.width && r.bottom <= shape.height)
          << "level " << i << " at " << Describe(r) << " leaves the screen";
      for (size_t j = 0; j < levels.size(); ++j) {
        if (j == i || !levels[j].visible) continue;
        const RECT entries{levels[j].rect.left + b, levels[j].rect.top + b, levels[j].rect.right - b, levels[j].rect.bottom - b};
        RECT both{};
        EXPECT_FALSE(IntersectRect(&both, &r, &entries))
            << "level " << i << " at " << Describe(r) << " lies on the entries of level " << j << " at " << Describe(levels[j].rect);
      }
    }
  }

  std::string At(int x, int y) const { return std::to_string(x) + " " + std::to_string(y); }

  // The item's menu held open on the city's row, as the other menu tests hold it.
  bool OpenMenu(HWND item) {
    RECT rect{};
    GetWindowRect(item, &rect);
    const int scale = std::max(1, dpi_ / 96);
    return HoldForMenu(item, (rect.right - rect.left) * 5 / 8, rect.bottom - rect.top - 10 * scale) != nullptr &&
           WaitForLevels(1).size() == 1;
  }
  bool WaitForNoMenu() {
    return WaitUntil([&] { return MenuLevels().empty(); });
  }
  std::string Tag() const {
    const Shape shape = GetParam();
    return std::to_string(shape.width) + "x" + std::to_string(shape.height);
  }
};

TEST_P(TodayMenuAtShape, ViewModeThreeDeepCoversNoEntryAndAnswersKeysAndPen) {
  const Shape shape = GetParam();
  const HWND item = StartWithBerlin(shape.width, shape.height, shape.dpi);
  ASSERT_NE(item, nullptr);
  WaitForItemPicture(item, [](const Picture& p) { return HasColour(p, RGB(255, 255, 255)); });

  // The keys: "View" is the third entry from the bottom ("Run QOR Weather...", "Options..." under
  // it), its first entry "View Mode" opens with Right.
  ASSERT_TRUE(OpenMenu(item));
  const RECT root = MenuLevels().front().rect;
  ASSERT_TRUE(Call("key up up up right right"));
  std::vector<MenuWindow> levels = WaitForLevels(3);
  Shot("today_menu_view_mode_" + Tag());
  ASSERT_EQ(levels.size(), 3u) << "View > View Mode did not open three deep";
  ExpectEveryEntryInSight(levels, "View Mode open by the keys");
  // View Mode's five entries, no separator: its row height, for the pen later on.
  const RECT modes = levels[2].rect;
  const int b = Border(), row = (modes.bottom - modes.top - 2 * b) / 5;
  ASSERT_GT(row, 0);
  // Down in View Mode, then Left: View again, with every level that View Mode hid back.
  ASSERT_TRUE(Call("key down left"));
  levels = WaitForLevels(2);
  Shot("today_menu_view_" + Tag());
  ASSERT_EQ(levels.size(), 2u);
  ExpectEveryEntryInSight(levels, "View Mode closed by Left");
  EXPECT_TRUE(levels[1].visible) << "View is not back";
  const RECT view = levels[1].rect;
  // Escape out of View: the first level is back in sight, nothing on it.
  ASSERT_TRUE(Call("key escape"));
  levels = WaitForLevels(1);
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_TRUE(levels[0].visible) << "the first level is not back after Escape";
  EXPECT_EQ(levels[0].rect.top, root.top);
  EXPECT_EQ(levels[0].rect.left, root.left);
  ASSERT_TRUE(Call("key escape"));
  ASSERT_TRUE(WaitForNoMenu()) << "Escape on the first level leaves the menu open";

  // The pen: a tap on "View", a tap on "View Mode", and out again by a tap outside where a level
  // took its parent's place; then a tap on "Wide" chooses it.
  ASSERT_TRUE(OpenMenu(item));
  const int viewY = root.bottom - b - 2 * row - row / 2;
  ASSERT_TRUE(Call("tap " + At((root.left + root.right) / 2, viewY)));
  levels = WaitForLevels(2);
  ASSERT_EQ(levels.size(), 2u) << "a tap on View opened nothing";
  ExpectEveryEntryInSight(levels, "View open by the pen");
  EXPECT_EQ(levels[1].rect.top, view.top) << "View opens where the keys opened it";
  EXPECT_EQ(levels[1].rect.left, view.left);
  ASSERT_TRUE(Call("tap " + At((view.left + view.right) / 2, view.top + b + row / 2)));
  levels = WaitForLevels(3);
  ASSERT_EQ(levels.size(), 3u) << "a tap on View Mode opened nothing";
  ExpectEveryEntryInSight(levels, "View Mode open by the pen");
  const bool replaced = std::any_of(levels.begin(), levels.end(), [](const MenuWindow& level) { return !level.visible; });
  if (replaced) {
    // A tap outside every level in sight steps back to the level hidden last, and no further.
    POINT outside{-1, -1};
    for (POINT p : {POINT{2, shape.height - 3}, POINT{shape.width - 3, shape.height - 3}, POINT{2, shape.height / 2},
                    POINT{shape.width - 3, shape.height / 2}}) {
      bool inSight = false;
      for (const MenuWindow& level : levels)
        inSight |= level.visible && PtInRect(&level.rect, p);
      if (!inSight) {
        outside = p;
        break;
      }
    }
    ASSERT_GE(outside.x, 0) << "no point outside the menus";
    ASSERT_TRUE(Call("tap " + At(outside.x, outside.y)));
    // View Mode in View's place goes back to View; View Mode beside a View that took the first
    // level's place goes back to the first level.
    const size_t left = levels[1].visible ? 1 : 2;
    levels = WaitForLevels(left);
    ASSERT_FALSE(levels.empty()) << "the tap outside closed the whole menu, not the level that took another's place";
    EXPECT_EQ(levels.size(), left);
    ExpectEveryEntryInSight(levels, "after the tap outside");
    ASSERT_TRUE(Call("key escape escape escape"));
    ASSERT_TRUE(WaitForNoMenu());
    ASSERT_TRUE(OpenMenu(item));
    ASSERT_TRUE(Call("tap " + At((root.left + root.right) / 2, viewY)));
    WaitForLevels(2);
    ASSERT_TRUE(Call("tap " + At((view.left + view.right) / 2, view.top + b + row / 2)));
    levels = WaitForLevels(3);
    ASSERT_EQ(levels.size(), 3u);
  }
  EXPECT_EQ(levels[2].rect.top, modes.top) << "View Mode opens where the keys opened it";
  EXPECT_EQ(levels[2].rect.left, modes.left);
  ASSERT_TRUE(Call("tap " + At((modes.left + modes.right) / 2, modes.top + b + row + row / 2)));  // "Wide"
  EXPECT_TRUE(WaitForNoMenu()) << "the menu stays open after a tap on Wide";
  EXPECT_TRUE(WaitUntil([&] { return (ReadSetting(u"Views options") & 0xF) == 1; })) << "Wide was not chosen";
}

INSTANTIATE_TEST_SUITE_P(Shapes, TodayMenuAtShape,
                         ::testing::ValuesIn(kDeviceShapes),
                         [](const ::testing::TestParamInfo<Shape>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qor::test
