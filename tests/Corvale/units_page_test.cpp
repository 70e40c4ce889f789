// The options sheet's Units page chosen by the pen: each list's index is its own field of the
// "Units" word, saved however the sheet ends; a change tells the home-screen item (1029) before
// the weather program is told to reload (0x46A, 1).
#include "options_screen.h"

#include <gtest/gtest.h>

namespace qor::test {
namespace {

constexpr int kTemperature = 1019, kSpeed = 1020, kPressure = 1021;

int Selection(HWND combo) { return static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0)); }

class UnitsPage : public OptionsScreen {};

TEST_F(UnitsPage, ChoicesChangeOnlyTheirFieldsAndAreSavedAndTold) {
  UseScreen(240, 320, 96);
  PutSetting(u"Units", 0x7110);  // bits above the three fields belong to others
  PutSetting(u"Update on add", 1);
  Open();
  EXPECT_EQ(Text(sheet_), u"QOR Weather");
  EXPECT_EQ(Selection(PageControl(kTemperature)), 0) << "Celsius";
  EXPECT_EQ(Selection(PageControl(kSpeed)), 1) << "m/s";
  EXPECT_EQ(Selection(PageControl(kPressure)), 1) << "mmHg";
  EXPECT_EQ(ScreenHash("options_units_240x320"), 12379841525949040028ull);

  ASSERT_TRUE(Choose(kSpeed, 2));  // km/h
  EXPECT_EQ(Selection(PageControl(kSpeed)), 2);
  ASSERT_TRUE(Choose(kPressure, 2));  // in.
  ASSERT_TRUE(TapDone());
  ASSERT_TRUE(Ends());
  DWORD units = 0, updateOnAdd = 7;
  ASSERT_TRUE(GetSetting(u"Units", &units));
  EXPECT_EQ(units, 0x7220u);
  ASSERT_TRUE(GetSetting(u"Update on add", &updateOnAdd));
  EXPECT_EQ(updateOnAdd, 1u) << "rewritten as loaded";
  EXPECT_EQ(Posts(), (std::vector<std::string>{"today 1029 0 0", "weather 1130 1 0"}));
}

struct StoredUnits {
  DWORD stored;
  int temperature, speed, pressure;
};

TEST_F(UnitsPage, StoredWordsShowTheirUnits) {
  UseScreen(480, 640, 192);
  for (const StoredUnits& c : {StoredUnits{0x301, 1, 3, 0}, StoredUnits{0x5, -1, 0, 0}}) {
    PutSetting(u"Units", c.stored);
    Open();
    EXPECT_EQ(Selection(PageControl(kTemperature)), c.temperature) << std::hex << c.stored;
    EXPECT_EQ(Selection(PageControl(kSpeed)), c.speed) << std::hex << c.stored;
    EXPECT_EQ(Selection(PageControl(kPressure)), c.pressure) << std::hex << c.stored;
    if (c.stored == 0x301) {
      EXPECT_EQ(ScreenHash("options_units_480x640"), 1317427677056093700ull);
    }
    PostMessageW(sheet_, WM_CLOSE, 0, 0);
    ASSERT_TRUE(Ends());
    EXPECT_EQ(Posts().back(), "weather 1130 1 0");
    EXPECT_EQ(Posts().size(), 1u) << "nothing changed: the home-screen item hears nothing";
    TearDown();
    SetUp();
  }
}

TEST_F(UnitsPage, ChoosingTheSameItemCountsAsAChangeAndAStrangeFieldSurvives) {
  UseScreen(240, 320, 96);
  PutSetting(u"Units", 0x5);  // no temperature of that number
  Open();
  ASSERT_TRUE(Choose(kPressure, 0));  // mBar (hPa), as it was
  ASSERT_TRUE(Choose(kSpeed, 1));     // m/s
  PostMessageW(sheet_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(Ends());
  DWORD units = 0;
  ASSERT_TRUE(GetSetting(u"Units", &units));
  EXPECT_EQ(units, 0x105u);
  EXPECT_EQ(Posts(), (std::vector<std::string>{"today 1029 0 0", "weather 1130 1 0"}));
}

}  // namespace
}  // namespace qor::test
