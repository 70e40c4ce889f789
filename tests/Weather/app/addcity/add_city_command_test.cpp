// Adding a favourite against a stand-in service: what is stored and requested, and each way
// the command says no.
#include "addcity/add_city_command.h"
#include "binding/weather_globals.h"
#include "cities/favorites_list.h"
#include "citydb/fast_db.h"
#include "config/client_config.h"
#include "fake_service.h"
#include "registry/vo_registry.h"
#include "small_cities_db.h"
#include "config/client_config.h"

#include <win/message_box.h>

#include <gtest/gtest.h>

namespace {

// The registry key where favourites are stored; a cancelled add must not create it.
#define CITIES u"Software\\Qor Software House\\QOR Weather\\Cities"

class AddCityCommandTest : public qor::test::FakeServiceTest {
 protected:
  void SetUp() override {
    FakeServiceTest::SetUp();
    // Source 1 and source 3, the national weather service, are the two the chosen cities are
    // requested through.
    AddSource(1, u"Built-in", 31);
    AddSource(3, NWS_SOURCE_NAME, 0);
    qor::test::WriteProgramCitiesDb(device_.Root(), qor::test::SmallCitiesDb());
    ASSERT_TRUE(database_.OpenFile(u"\\Windows\\data\\Weather.db"));
    GetClientConfig().Load();
    GetFavoritesList().Load();
    // Clears the log of anything logged while loading, so each test sees only its own requests.
    TakeLog();
  }
  void TearDown() override {
    GetFavoritesList().RemoveAll();
    database_.Close();
  }
  // A chooser that picks the city with that id as the sheet's by-country page does (only some
  // fields), or cancels for id 0.
  static CityChooser Choose(DWORD id) {
    // Only id and Name are set; the command fills in the rest from the database, as the St. Louis
    // test shows.
    return [id](CFavoriteCity& city) -> INT_PTR {
      if (!id) return IDCANCEL;
      city.id = id;
      city.Name = u"as chosen";
      return IDOK;
    };
  }
  // Returns only the message boxes shown since the last call and moves seenMessages_ past them;
  // its starting value leaves out boxes from earlier tests.
  std::vector<std::string> NewMessages() {
    auto log = qor::ui::MessageBoxLog();
    std::vector<std::string> fresh(log.begin() + static_cast<long>(seenMessages_), log.end());
    seenMessages_ = log.size();
    return fresh;
  }

  CCitiesDB database_;
  size_t seenMessages_ = qor::ui::MessageBoxLog().size();
};

TEST_F(AddCityCommandTest, TheChosenCityBecomesTheFirstFavouriteWithItsRequest) {
  // Preset so the change can be seen: the command clears the 0x2300 bits, turning 0x12345 into
  // 0x10045, and saves the result under "Views options".
  GetClientConfig().m_dwViewsOptions = 0x12345;
  ASSERT_NE(AddCityToFavorites(Choose(5)), nullptr);
  CFavoriteCity* stLouis = AddCityToFavorites(Choose(3));
  ASSERT_NE(stLouis, nullptr);
  // "Update on add" is on by default: each new city's forecast is asked for at once.
  EXPECT_EQ(TakeLog(), "add 1 00005\nupdate 0 100\nadd 3 38.617|-90.200\nupdate 0 101\n");
  ASSERT_EQ(GetFavoritesList().GetCount(), 2);
  // Each new city is inserted at the front, so the latest add is at index 0.
  EXPECT_EQ(GetFavoritesList().GetAt(0), stLouis);
  EXPECT_TRUE(stLouis->Name == CString(u"St. Louis"));  // completed from the database
  EXPECT_EQ(stLouis->ChosenSource, 3u);
  EXPECT_EQ(GetClientConfig().m_dwViewsOptions, 0x10045u);

  // A fresh list read from the registry keeps the same order, newest first.
  CFavoritesList reloaded;
  reloaded.Load();
  ASSERT_EQ(reloaded.GetCount(), 2);
  EXPECT_EQ(reloaded.GetAt(0)->id, 3u);
  EXPECT_EQ(reloaded.GetAt(1)->id, 5u);
  EXPECT_EQ(CVORegistry(HKEY_CURRENT_USER, QOR_SETTINGS_KEY, FALSE, FALSE).GetDWORD(u"Views options", 0), 0x10045u);
  EXPECT_TRUE(NewMessages().empty());
}

TEST_F(AddCityCommandTest, CancelAddsNothing) {
  EXPECT_EQ(AddCityToFavorites(Choose(0)), nullptr);
  EXPECT_EQ(GetFavoritesList().GetCount(), 0);
  EXPECT_EQ(TakeLog(), "");
  EXPECT_TRUE(NewMessages().empty());
  EXPECT_FALSE(CVORegistry(HKEY_CURRENT_USER, CITIES, FALSE, FALSE).GetKey());
}

TEST_F(AddCityCommandTest, EachRefusalSaysWhy) {
  ASSERT_NE(AddCityToFavorites(Choose(5)), nullptr);
  EXPECT_EQ(AddCityToFavorites(Choose(5)), nullptr);
  EXPECT_EQ(NewMessages(), (std::vector<std::string>{"QOR Weather|You cannot add the same city twice!|1"}));

  // Makes source 1 reject requests, so adding city 6 fails and the city is not kept.
  RefuseRequestsFrom(1);
  EXPECT_EQ(AddCityToFavorites(Choose(6)), nullptr);
  EXPECT_EQ(NewMessages(), (std::vector<std::string>{"QOR Weather|Send weather request failed. The city is not added.|1"}));
  EXPECT_EQ(GetFavoritesList().GetCount(), 1);

  for (DWORD id = 100; GetFavoritesList().GetCount() < MAX_FAVORITES; ++id) {
    // Added straight to the list rather than through the command, so no requests or message boxes
    // come from these.
    auto* city = new CFavoriteCity;
    city->id = id;
    GetFavoritesList().Add(city);
  }
  // Discards any boxes shown so far, so only the "list full" refusal is compared.
  NewMessages();
  int asked = 0;
  EXPECT_EQ(AddCityToFavorites([&asked](CFavoriteCity&) { ++asked; return static_cast<INT_PTR>(IDOK); }), nullptr);
  EXPECT_EQ(asked, 0);  // the sheet does not open when the list is full
  EXPECT_EQ(NewMessages(), (std::vector<std::string>{
                               "QOR Weather|You can only add 10 cities. Please delete any city to add a new one.|1"}));
}

TEST_F(AddCityCommandTest, WithoutTheServiceNothingIsAdded) {
  // With the weather component unloaded, the command refuses before choosing or storing anything.
  GetWeatherGlobals().Unload();
  EXPECT_EQ(AddCityToFavorites(Choose(5)), nullptr);
  EXPECT_EQ(NewMessages(), (std::vector<std::string>{"QOR Weather|Weather component is unavailable. The city is not added.|1"}));
  EXPECT_EQ(GetFavoritesList().GetCount(), 0);
}

}  // namespace
