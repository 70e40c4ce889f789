// The Today item on the home screen: its header's tabs and its menu.
//
// Each journey runs on a staged device (journey_device.h) driven through the screen program's
// pen and keys; the device's clock is the real one.
#include "journey_steps.h"
#include "layout_entries.h"

#include <win/window.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace qor::test {
namespace {

class TodayItemJourneys : public JourneySteps {};

// Switching cities on the Today item's header tabs. Each tab is a third of the item's
// width from its left edge, as painted; a tap anywhere in a tab selects that tab's city.
TEST_F(TodayItemJourneys, HeaderTabsSelectTheirCity) {
  JourneyOptions options;
  options.setupCities = {"DE:Berlin", "FR:Paris", "JP:Tokyo"};
  options.startNimbra = false;
  ASSERT_TRUE(StartStaged(options));
  const HWND item = TodayItem();
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(Setting(u"Today header", 0), 0u);  // tabs
  RECT r{};
  ASSERT_TRUE(WaitUntil([&] { return GetWindowRect(item, &r) && r.bottom - r.top > S(40); }));
  Look("today_tabs_three_tabs");
  const int width = r.right - r.left, tab = width / 3;
  auto current = [] { return (Setting(u"Views options") >> 8) & 0xFF; };
  // Near the left edge of each tab, then its middle: Tokyo, Paris, Berlin. The first tab's edge
  // is under the Today icon, whose press starts the weather program: its tap goes right of it.
  for (int index : {2, 1, 0}) {
    for (int x : {std::max(index * tab + S(6), S(26)), index * tab + tab / 2}) {
      const int other = index == 0 ? 1 : 0;
      if (current() != static_cast<DWORD>(other)) {
        ASSERT_TRUE(Call("tap " + std::to_string(r.left + other * tab + tab / 2) + " " + std::to_string(r.top + S(8))));
        ASSERT_TRUE(WaitUntil([&] { return current() == static_cast<DWORD>(other); }));
      }
      ASSERT_TRUE(Call("tap " + std::to_string(r.left + x) + " " + std::to_string(r.top + S(8))));
      EXPECT_TRUE(WaitUntil([&] { return current() == static_cast<DWORD>(index); }, 5000))
          << "a tap at x " << x << " of the item chose city " << current() << ", not tab " << index;
    }
  }
  Look("today_tabs_berlin_again");
}

// The Today item's menu: a tap on a submenu's item opens the submenu; where the
// submenu takes the menu's place under the pen, the same tap's lifted pen chooses nothing in it.
TEST_F(TodayItemJourneys, ATapOnASubmenusItemOpensItAndChoosesNothing) {
  JourneyOptions options;
  options.setupCities = {"DE:Berlin", "FR:Paris", "JP:Tokyo"};
  options.startNimbra = false;
  ASSERT_TRUE(StartStaged(options));
  const HWND item = TodayItem();
  ASSERT_NE(item, nullptr);
  RECT r{};
  ASSERT_TRUE(WaitUntil([&] { return GetWindowRect(item, &r) && r.bottom - r.top > S(40); }));
  // Held on the day row near the left, the item's menu opens there, so wide that a submenu has
  // room on neither side and opens in its place.
  const std::string held = std::to_string(r.left + S(40)) + " " + std::to_string(r.bottom - S(20));
  ASSERT_TRUE(Call("pen down " + held));
  HWND menu = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (menu = FindWindowW(u"#32768", nullptr)) != nullptr && IsWindowVisible(menu); }));
  ASSERT_TRUE(Call("pen up " + held));
  ASSERT_TRUE(Call("idle 200 10000"));
  // "Cities" under "Add City...", "Remove Berlin", "Refresh Berlin", "Refresh All" and a
  // separator: rows of 20 device-independent pixels, a separator of 7, under a one-pixel border.
  RECT m{};
  GetWindowRect(menu, &m);
  const int citiesY = m.top + S(1) + 4 * S(20) + S(7) + S(10);
  const std::string tap = std::to_string(m.right - S(12)) + " " + std::to_string(citiesY);
  const DWORD views = Setting(u"Views options");
  ASSERT_TRUE(Call("tap " + tap));
  ASSERT_TRUE(Call("idle 200 10000"));
  EXPECT_EQ(VisibleMenus(), 1) << "the Cities submenu stays open in the menu's place";
  EXPECT_TRUE(IsWindow(menu) && !IsWindowVisible(menu)) << "the menu waits out of sight for the submenu to close";
  Look("today_menu_cities_submenu");
  EXPECT_EQ(Setting(u"Views options"), views);
  ASSERT_TRUE(Call("key escape escape"));
}

}  // namespace
}  // namespace qor::test
