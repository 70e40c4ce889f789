// The options sheet's Units page chosen by the pen: each list's index is its own field of the
// "Units" word, saved however the sheet ends; a change tells the home-screen item (1029) before
// the weather program is told to reload (0x46A, 1).
#include "device_shapes.h"
#include "options_screen.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <string>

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
  EXPECT_EQ(ScreenHash("options_units_240x320"), 13536625182510839057ull);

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
      EXPECT_EQ(ScreenHash("options_units_480x640"), 2826046256240467393ull);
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

// Each list, dropped at each screen shape, shows all its entries whole on the screen (two
// temperatures, four speeds, three pressures) without scrolling.
class UnitsPageShapes : public UnitsPage, public ::testing::WithParamInterface<DeviceShape> {};

TEST_P(UnitsPageShapes, EachListDropsWithAllItsEntries) {
  const DeviceShape& shape = GetParam();
  UseScreen(shape.width, shape.height, shape.dpi);
  Open();
  const struct {
    int id;
    int entries;
  } lists[] = {{kTemperature, 2}, {kSpeed, 4}, {kPressure, 3}};
  for (const auto& c : lists) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(TapWindow(PageControl(c.id)));
    const HWND list = WaitForWindow(u"LISTBOX");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Call("idle 100 5000"));
    ASSERT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), c.entries);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 0);
    RECT client{}, last{}, onScreen{};
    GetClientRect(list, &client);
    ASSERT_NE(SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(c.entries - 1), reinterpret_cast<LPARAM>(&last)), LB_ERR);
    EXPECT_LE(last.bottom, client.bottom) << "the last entry is not whole in the list";
    GetWindowRect(list, &onScreen);
    EXPECT_TRUE(onScreen.top >= 0 && onScreen.bottom <= shape.height) << "the list runs off the screen";
    if (c.id == kSpeed) Shot(std::string("options_units_speed_dropped_") + shape.name);
    ASSERT_TRUE(Keys("escape"));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(list); }));
  }
  PostMessageW(sheet_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(Ends());
}

INSTANTIATE_TEST_SUITE_P(Shapes, UnitsPageShapes, ::testing::ValuesIn(kDeviceShapes), DeviceShapeTestName);

}  // namespace
}  // namespace qor::test
