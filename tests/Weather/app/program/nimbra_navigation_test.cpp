// Moving around Nimbra.exe by keys and taps in the screen program: to the next city, into a
// day's details and through its days, back, to the city list and from there to a city. Each
// screen is pinned by a screenshot of a 480 x 640 device.
#include "layout_entries.h"
#include "nimbra_device.h"

#include <win/window.h>

#include <gtest/gtest.h>

namespace qor::test {
namespace {

// Screens of the two followed cities on 1 June 2026 at 9:41 with the five-day forecast.
const uint64_t kBerlinPage = 8442053661784089222ull;
const uint64_t kParisPage = 15172875692834371521ull;
const uint64_t kTuesdayDetails = 15988034367233468572ull;
const uint64_t kWednesdayDetails = 7518376604770419336ull;
const uint64_t kCityList = 4681434546349435139ull;
const uint64_t kBerlinSources = 10735070566531604323ull;

using NimbraNavigationTest = NimbraDevice;

TEST_F(NimbraNavigationTest, KeysAndTapsMoveBetweenCitiesAndScreens) {
  ASSERT_TRUE(StartDevice());
  ASSERT_TRUE(FollowCity(2950159, u"Berlin", u"DE"));
  ASSERT_TRUE(FollowCity(2988507, u"Paris", u"FR"));
  const pid_t nimbra = StartNimbra("");
  ASSERT_NE(nimbra, 0);
  const HWND window = WaitForWindow();
  ASSERT_NE(window, nullptr);
  const uint64_t berlin = Shot("navigation_1_berlin", kBerlinPage).Hash();
  EXPECT_EQ(berlin, kBerlinPage);

  ASSERT_TRUE(Call("key right"));  // the next city, scrolled in from the right
  EXPECT_EQ(Shot("navigation_2_paris", kParisPage).Hash(), kParisPage);
  ASSERT_TRUE(Call("key left"));
  EXPECT_EQ(Shot("navigation_3_berlin_again", berlin).Hash(), berlin);

  // The second row (Tuesday) opens its details; the right key moves on to Wednesday.
  ASSERT_TRUE(Call("tap 240 290"));
  EXPECT_EQ(Shot("navigation_4_tuesday", kTuesdayDetails).Hash(), kTuesdayDetails);
  ASSERT_TRUE(Call("key right"));
  EXPECT_EQ(Shot("navigation_5_wednesday", kWednesdayDetails).Hash(), kWednesdayDetails);
  ASSERT_TRUE(Call("key softkey1"));  // Back
  EXPECT_EQ(Shot("navigation_6_page", berlin).Hash(), berlin);

  // The city list, and from it the second city.
  ASSERT_TRUE(Call("key softkey1"));
  EXPECT_EQ(Shot("navigation_7_cities", kCityList).Hash(), kCityList);
  ASSERT_TRUE(Call(TapEntry(u"City", u"City1", 480, 640, 192)));
  EXPECT_EQ(Shot("navigation_8_paris_from_list", kParisPage).Hash(), kParisPage);

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitExit(nimbra), 0);
}

// The details' right soft key opens the city's weather sources; "Done" closes them unchanged.
TEST_F(NimbraNavigationTest, TheDetailsOpenTheCitysWeatherSources) {
  ASSERT_TRUE(StartDevice());
  ASSERT_TRUE(FollowCity(2950159, u"Berlin", u"DE"));
  ASSERT_TRUE(FollowCity(2988507, u"Paris", u"FR"));
  const pid_t nimbra = StartNimbra("");
  ASSERT_NE(nimbra, 0);
  const HWND window = WaitForWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Shot("sources_1_page", kBerlinPage).Hash(), kBerlinPage);
  ASSERT_TRUE(Call("tap 240 290"));
  EXPECT_EQ(Shot("sources_2_details", kTuesdayDetails).Hash(), kTuesdayDetails);
  ASSERT_TRUE(Call("key softkey2"));
  EXPECT_EQ(Shot("sources_3_list", kBerlinSources).Hash(), kBerlinSources);
  ASSERT_TRUE(Call("key softkey1"));  // Done
  EXPECT_EQ(Shot("sources_4_details_again", kTuesdayDetails).Hash(), kTuesdayDetails);
  ASSERT_TRUE(Call("key softkey1"));  // Back
  EXPECT_EQ(Shot("sources_5_page_again", kBerlinPage).Hash(), kBerlinPage);
  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitExit(nimbra), 0);
}

}  // namespace
}  // namespace qor::test
