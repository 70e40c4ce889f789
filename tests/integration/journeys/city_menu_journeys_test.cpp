// A person's choices that would lead nowhere: the city menu's moves on the first and the last
// city, and a typed name that the Add City sheet does not know.
//
// Each journey runs on a staged device (journey_device.h) driven through the screen program's
// pen and keys.
#include "journey_steps.h"
#include "layout_entries.h"

#include <win/list_view.h>
#include <win/window.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor::test {
namespace {

class CityMenuJourneys : public JourneySteps {
 protected:
  // Where an entry of the whole city menu (every entry shown) stands on the screen.
  RECT WholeMenuEntry(const char16_t* entry) const {
    RECT r{};
    EXPECT_TRUE(LayoutEntryOnScreen(u"CityMenu", entry, width_, height_, dpi_, &r)) << Narrow(entry);
    return r;
  }
};

// Three cities. The first city's menu has no "Move up": "Move down" stands first of the moves,
// where "Move up" stood, and a tap there moves the city down. The last city's menu has no "Move
// down": the menu ends above where it stood, and the City screen shows there as before.
TEST_F(CityMenuJourneys, TheCityMenuOffersOnlyMovesThatMoveTheCity) {
  JourneyOptions options;
  options.setupCities = {"DE:Berlin", "FR:Paris", "JP:Tokyo"};
  ASSERT_TRUE(StartStaged(options));
  const std::vector<DWORD> cities = StoredFavourites();
  ASSERT_EQ(cities.size(), 3u);
  const RECT firstMove = WholeMenuEntry(u"Item1050"), secondMove = WholeMenuEntry(u"Item1060");

  ASSERT_TRUE(SoftKey(1));  // the City screen
  ASSERT_TRUE(Hold(u"City", u"City0"));
  Look("city_menu_first_city");
  ASSERT_TRUE(Call("tap " + std::to_string((firstMove.left + firstMove.right) / 2) + " " +
                   std::to_string((firstMove.top + firstMove.bottom) / 2)));
  EXPECT_TRUE(WaitUntil([&] { return StoredFavourites() != cities; })) << "the first city did not move down";
  EXPECT_EQ(StoredFavourites(), (std::vector<DWORD>{cities[1], cities[0], cities[2]}));

  ASSERT_TRUE(Call("idle 300 10000"));
  ASSERT_TRUE(Hold(u"City", u"City2"));
  const Picture menu = Look("city_menu_last_city");
  // Below the box's lower edge (6 units into the second move's line) the dimmed City screen shows
  // as it does left of the menu at the same height (its sky changes only from top to bottom).
  const RECT box = WholeMenuEntry(u"Box");
  const int outside = box.left - S(20);
  int menuRows = 0;
  for (int y = secondMove.top + S(8); y < secondMove.bottom; ++y)
    menuRows += menu.At((secondMove.left + secondMove.right) / 2, y) != menu.At(outside, y);
  EXPECT_EQ(menuRows, 0) << "the last city's menu still has a line for \"Move down\"";
  // "Move up" is offered, and moves it.
  ASSERT_TRUE(Call("tap " + std::to_string((firstMove.left + firstMove.right) / 2) + " " +
                   std::to_string((firstMove.top + firstMove.bottom) / 2)));
  EXPECT_TRUE(WaitUntil([&] { return StoredFavourites() == std::vector<DWORD>{cities[1], cities[2], cities[0]}; }))
      << "the last city did not move up";
}

// Hallstatt, a town of fewer than 1,000 people, is not in the city database: typed on the By Name
// page it finds nothing, and the page says why and what to do instead of showing an empty list.
TEST_F(CityMenuJourneys, ANameNotInTheDatabaseSaysWhyNothingWasFound) {
  ASSERT_TRUE(StartStaged());
  ASSERT_TRUE(OpenAddCityFromCityScreen());
  const HWND edit = Control(u"Edit"), list = Control(u"SysListView32");
  ASSERT_TRUE(edit && list);
  EXPECT_TRUE(IsWindowVisible(list)) << "with nothing typed the page lists every city";
  ASSERT_TRUE(TapAt(edit));
  ASSERT_TRUE(Type("Hallstatt"));
  // The page's hint: its only text control.
  const HWND hint = ChildOf(GetParent(list), u"Static");
  ASSERT_NE(hint, nullptr) << "the page has no hint";
  ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(hint) && !IsWindowVisible(list); })) << "no hint in place of the list";
  WCHAR text[256] = {};
  GetWindowTextW(hint, text, 256);
  const std::string said = Narrow(text);
  EXPECT_NE(said.find("1,000 people"), std::string::npos) << said;
  EXPECT_NE(said.find("\"Custom\""), std::string::npos) << said;
  RECT shown{};
  ASSERT_TRUE(GetWindowRect(hint, &shown));
  const Picture page = Look("add_city_by_name_nothing_found");
  EXPECT_FALSE(IsFlat(page, shown)) << "the hint is not painted";
  // The name rubbed out, the list of every city returns.
  ASSERT_TRUE(Call("key backspace backspace backspace backspace backspace backspace backspace backspace backspace"));
  EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(list) && !IsWindowVisible(hint); }));
}

}  // namespace
}  // namespace qor::test
