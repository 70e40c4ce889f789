// Settings shared between programs: the favourites read again while a screen holds them, and
// the weather program and the Today item saving their settings at the same time.
//
// Each journey runs on a staged device (journey_device.h) driven through the screen program's
// pen and keys; the device's clock is the real one.
#include "journey_steps.h"
#include "layout_entries.h"

#include <win/screen_link.h>
#include <win/window.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor::test {
namespace {

class SettingsBetweenProgramsJourneys : public JourneySteps {};

// The favourites are read again (the options program saved its settings) while the
// weather sources screen of the first city is open; choosing a source there changes that city,
// not the one the list's new objects happen to put where the old one was.
TEST_F(SettingsBetweenProgramsJourneys, ASourceChosenAfterTheFavouritesWereReadAgainChangesTheCityShown) {
  JourneyOptions options;
  options.setupCities = {"DE:Berlin", "FR:Paris", "JP:Tokyo"};
  ASSERT_TRUE(StartStaged(options));
  const std::vector<DWORD> cities = StoredFavourites();
  ASSERT_EQ(cities.size(), 3u);
  const HWND window = ProgramWindow();
  std::vector<DWORD> chosen;
  for (DWORD city : cities) chosen.push_back(CityValue(city, u"ChosenSource"));
  ASSERT_EQ(chosen[0], 1u);

  // The page shows the first city; its menu opens its weather sources.
  ASSERT_TRUE(SoftKey(2));
  ASSERT_TRUE(Call(Tap(u"WeatherMenu", u"Item1001")));
  ASSERT_TRUE(Call("idle 300 10000"));
  Look("reload_sources");
  PostMessageW(window, kSettingsSavedMessage, 1, 0);
  ASSERT_TRUE(Call("idle 300 10000"));
  // The second row, the first source that is not the built-in one, becomes the city's default.
  ASSERT_TRUE(Call(Tap(u"WeatherSources", u"Source1")));
  ASSERT_TRUE(WaitUntil([&] { return CityValue(cities[0], u"ChosenSource") != 1; }))
      << "the first city's source did not change";
  const DWORD source = CityValue(cities[0], u"ChosenSource");
  EXPECT_NE(source, 0u);
  EXPECT_EQ(CityValue(cities[1], u"ChosenSource"), chosen[1]);
  EXPECT_EQ(CityValue(cities[2], u"ChosenSource"), chosen[2]);
  EXPECT_TRUE(WaitUntil([&] { return HasRequest(FavouriteRequest(cities[0])); }));
  EXPECT_TRUE(IsWindow(window)) << "the program ended";
  Look("reload_page_after");
}

// The weather program started from the Today item's "Add City..." shows its sheet;
// meanwhile the Today item saves its views (no weather window to tell); the program then adds the
// city and saves its settings without putting the item's back.
TEST_F(SettingsBetweenProgramsJourneys, TheWeatherProgramSavingItsSettingsKeepsWhatTheTodayItemSaved) {
  JourneyOptions options;
  options.startNimbra = false;
  ASSERT_TRUE(StartStaged(options));
  ASSERT_EQ(Setting(u"Today icon"), 1u);
  const HWND item = TodayItem();
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(WaitUntil([&] {
    RECT r{};
    return GetWindowRect(item, &r) && r.bottom - r.top > S(40);
  }));
  // The item's menu: "Add City...", its first entry.
  ASSERT_TRUE(ChooseFromItemMenu(item, "down return"));
  ASSERT_NE(sheet_ = WaitForTopWindow(u"Add City"), nullptr);
  EXPECT_TRUE(WaitUntil([&] { return Front() == sheet_; })) << "in front: " << Narrow(TitleOf(Front()).c_str());
  Look("two_programs_sheet_from_today");
  // Back on the home screen (the Start menu's first entry, "Today") while the sheet stays open,
  // the item's menu: "View" (third from the bottom), its last entry "Show Today Icon", now off.
  const int bar = screen_link::TaskBarHeight();
  ASSERT_TRUE(Call("tap " + std::to_string(bar / 2) + " " + std::to_string(bar / 2)));
  ASSERT_TRUE(Call("idle 200 10000"));
  ASSERT_TRUE(Call("tap " + std::to_string(S(30)) + " " + std::to_string(bar + S(1) + S(10))));
  ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(item) && Front() != sheet_; }));
  ASSERT_TRUE(ChooseFromItemMenu(item, "up up up right up return"));
  ASSERT_TRUE(WaitUntil([&] { return Setting(u"Today icon") == 0; }));
  // And back to the sheet, as the device's task switcher brings a program (started for its
  // sheet alone, the program has no window of its own that a second start could bring forward).
  ASSERT_TRUE(SetForegroundWindow(sheet_));
  ASSERT_TRUE(WaitUntil([&] { return Front() == sheet_; }));
  ASSERT_TRUE(Call("idle 300 10000"));

  const DWORD tokyo = CityId(u"Tokyo", u"JP");
  ASSERT_TRUE(AddByName("tokyo", tokyo));
  ASSERT_TRUE(SheetClosed());
  ASSERT_TRUE(WaitUntil([&] { return StoredFavourites().front() == tokyo; }));
  EXPECT_EQ(Setting(u"Today icon"), 0u) << "the program wrote the item's setting back";
  Look("two_programs_tokyo_added");
}

}  // namespace
}  // namespace qor::test
