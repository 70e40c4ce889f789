// The Add City sheet in the weather program on a running device, driven through the screen
// program's pen and keys: each page finds its city, what is confirmed becomes the first
// favourite, a cancel adds nothing.
#include "add_city_screen.h"
#include "device_shapes.h"
#include "input_panel_keyboard.h"
#include "wait_until.h"

#include "cities/favorites_list.h"
#include "registry/vo_registry.h"
#include "citydb/cities_db_schema.h"
#include "addcity/nearest_cities.h"
#include "citydb/fast_db.h"
#include "device_session.h"
#include "test_paths.h"

#include <win/dialogs.h>
#include <win/message_box.h>
#include <win/property_sheet.h>
#include <win/registry.h>
#include <win/screen_link.h>
#include <win/system_info.h>
#include <win/text.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace qor::test {
namespace {

using AddCityScreenTest = AddCityScreen;

TEST_F(AddCityScreenTest, OsloFoundByTypingBecomesTheFavourite) {
  ASSERT_NE(StartSheet(480, 640, 192), nullptr);
  const DWORD oslo = CityId(u"Oslo", u"NO");
  ASSERT_NE(oslo, 0u);
  const HWND edit = Control(u"Edit"), list = Control(u"SysListView32");
  ASSERT_TRUE(TapAt(edit));
  ASSERT_TRUE(Type("oslo"));
  EXPECT_EQ(Text(edit), u"oslo");
  // Rows are every name beginning with the text, in the names' order.
  const FDB_SEARCH_KEY key{FDB_MATCH_PREFIX, CITYDB_COL_CITY_NAME_TEXT, u"oslo"};
  DWORD first = 0;
  const DWORD count = database_.FastDbSearch(CITYDB_CITY_NAMES_BY_TEXT, &key, 1, &first);
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), static_cast<LRESULT>(count));
  const int row = PositionIn(CITYDB_CITY_NAMES_BY_TEXT, CITY_NAME_CITY, oslo, first, count);
  ASSERT_GE(row, 0);
  EXPECT_TRUE(screen_link::InputPanelUp());
  ASSERT_TRUE(TapRow(list, row));
  EXPECT_EQ(WaitExit(nimbra_), 0);
  EXPECT_EQ(Favourites(), std::vector<DWORD>{oslo});
  // Confirming takes the input panel down with the sheet, as cancelling does.
  EXPECT_FALSE(screen_link::InputPanelUp());
}

// Denver through the United States, first of the recent countries, and Colorado, both chosen in
// their opened drop lists by the pen; the next run of the sheet shows the same city again.
TEST_F(AddCityScreenTest, DenverThroughTheUnitedStatesAndColorado) {
  ASSERT_NE(StartSheet(480, 640, 192), nullptr);
  const DWORD denver = CityId(u"Denver", u"US");
  const BYTE* record = database_.FastDbFind(CITYDB_TABLE_CITIES, &denver, nullptr);
  ASSERT_NE(record, nullptr);
  DWORD colorado = FdbRecordDword(record, CITY_STATE), unitedStates = FdbRecordDword(record, CITY_COUNTRY);
  // Where Colorado stands among the states of the United States, by name.
  const FDB_SEARCH_KEY ofTheCountry{FDB_MATCH_EQUAL, CITYDB_COL_STATE_COUNTRY, &unitedStates};
  DWORD firstState = 0;
  const DWORD states = database_.FastDbSearch(CITYDB_STATES_BY_COUNTRY_NAME, &ofTheCountry, 1, &firstState);
  const int coloradoEntry = PositionIn(CITYDB_STATES_BY_COUNTRY_NAME, STATE_ID, colorado, firstState, states);
  ASSERT_GE(coloradoEntry, 0);

  ASSERT_TRUE(TapTab(1));
  const HWND countries = Control(u"ComboBox", 0), statesList = Control(u"ComboBox", 1);
  const HWND list = Control(u"SysListView32");
  ASSERT_TRUE(ChooseFromDropList(countries, 0));  // the first of the recent countries, shown
  EXPECT_EQ(Text(countries), u"United States");
  EXPECT_EQ(Text(statesList), u"Alabama");
  ASSERT_TRUE(ChooseFromDropList(statesList, coloradoEntry));
  EXPECT_EQ(Text(statesList), u"Colorado");
  const FDB_SEARCH_KEY inColorado{FDB_MATCH_EQUAL, CITYDB_COL_CITY_STATE, &colorado};
  DWORD firstCity = 0;
  const DWORD cities = database_.FastDbSearch(CITYDB_CITIES_BY_STATE_NAME, &inColorado, 1, &firstCity);
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), static_cast<LRESULT>(cities));
  const int row = PositionIn(CITYDB_CITIES_BY_STATE_NAME, CITY_ID, denver, firstCity, cities);
  ASSERT_GE(row, 0);
  const Picture shot = Shot("add_city_colorado_480x640");
  ASSERT_TRUE(TapRow(list, row));
  EXPECT_EQ(WaitExit(nimbra_), 0);
  EXPECT_EQ(Favourites(), std::vector<DWORD>{denver});
  // The page keeps Denver and the United States for the next time.
  CVORegistry settings(HKEY_CURRENT_USER, u"Software\\Qor Software House\\QOR Weather\\Settings", FALSE, FALSE);
  const std::string pair = "city=" + std::to_string(denver);
  EXPECT_NE(std::u16string(settings.GetString(u"Add City Options", u"")).find(std::u16string(pair.begin(), pair.end())),
            std::u16string::npos);

  // The next run chooses Colorado and Denver again.
  nimbra_ = StartNimbra("AddCity");
  ASSERT_NE(sheet_ = WaitForTopWindow(u"Add City"), nullptr);
  ASSERT_TRUE(TapTab(1));
  EXPECT_EQ(Text(Control(u"ComboBox", 1)), u"Colorado");
  EXPECT_EQ(SendMessageW(Control(u"SysListView32"), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), row);
  ASSERT_TRUE(SoftKey(1));
  EXPECT_EQ(WaitExit(nimbra_), 0);
  EXPECT_EQ(Favourites(), std::vector<DWORD>{denver});
}

TEST_F(AddCityScreenTest, JfkByAirportAddsNewYork) {
  ASSERT_NE(StartSheet(480, 640, 192), nullptr);
  ASSERT_TRUE(TapTab(2));
  const HWND edit = Control(u"Edit"), list = Control(u"SysListView32");
  // Airports are listed by their IATA code; the ICAO code is the station code.
  const BYTE* jfk = database_.FastDbFind(CITYDB_AIRPORTS_BY_CODE, u"JFK", nullptr);
  ASSERT_NE(jfk, nullptr);
  EXPECT_EQ(std::u16string(database_.GetRecordString(jfk, AIRPORT_STATION_CODE)), u"KJFK");
  const DWORD newYork = FdbRecordDword(jfk, AIRPORT_CITY);
  EXPECT_EQ(std::u16string(database_.GetRecordString(database_.FastDbFind(CITYDB_TABLE_CITIES, &newYork, nullptr), CITY_NAME)),
            u"New York City");
  ASSERT_TRUE(TapAt(edit));
  ASSERT_TRUE(Type("jfk"));
  EXPECT_EQ(Text(edit), u"jfk");
  ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 1);
  ASSERT_TRUE(TapRow(list, 0));
  EXPECT_EQ(WaitExit(nimbra_), 0);
  EXPECT_EQ(Favourites(), std::vector<DWORD>{newYork});
}

TEST_F(AddCityScreenTest, TheNearestCityToTheGpsFix) {
  ASSERT_TRUE(SetGpsFixNearBergen());
  ASSERT_NE(StartSheet(480, 640, 192), nullptr);
  CNearestCities nearest(&database_);
  ASSERT_GT(nearest.SortFrom(ArcPointFromDegrees(60.39, 5.32)), 0u);
  ASSERT_TRUE(TapTab(3));
  const HWND list = Control(u"SysListView32");
  ASSERT_TRUE(TapAt(Control(u"Button")));
  WaitUntil([&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == 10; });
  ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 10);
  const Picture shot = Shot("add_city_by_gps_fix_480x640");
  // The ten names, under the tab strip, the title band, the button and the position.
  RECT listRect{};
  GetWindowRect(list, &listRect);
  EXPECT_GT(DarkPixels(shot, listRect.left, listRect.top, listRect.left + S(200), listRect.bottom), S(40));
  // Nine rows of ten show: the list's thumb fills most of its track, from the top, and is drawn
  // as a thumb, darker than the little track left below it (not the other way up).
  RECT client{};
  GetClientRect(list, &client);
  const int barX = listRect.left + client.right + (listRect.right - listRect.left - client.right) / 2;
  const int arrow = GetSystemMetrics(SM_CXVSCROLL);
  const COLORREF thumb = shot.At(barX, listRect.top + arrow + S(4)), track = shot.At(barX, listRect.bottom - arrow - S(3));
  EXPECT_LT(GetRValue(thumb) + GetGValue(thumb) + GetBValue(thumb), GetRValue(track) + GetGValue(track) + GetBValue(track))
      << "the thumb at the top is lighter than the track below it: see " << "add_city_by_gps_fix_480x640";
  ASSERT_TRUE(TapRow(list, 0));
  EXPECT_EQ(WaitExit(nimbra_), 0);
  EXPECT_EQ(Favourites(), std::vector<DWORD>{nearest.CityIdAt(0)});
}

// "Please select city." over a page that keeps the input panel down: once the box is answered
// the panel is still down and the page's list as tall as before, at every shape.
class MessageBoxOverPages : public AddCityScreen, public ::testing::WithParamInterface<DeviceShape> {};

TEST_P(MessageBoxOverPages, TheInputPanelStaysAsItWas) {
  const DeviceShape shape = GetParam();
  ASSERT_NE(StartSheet(shape.width, shape.height, shape.dpi), nullptr);
  for (const int page : {1, 3}) {  // By Country, By GPS
    SCOPED_TRACE(page == 1 ? "By Country" : "By GPS");
    ASSERT_TRUE(TapTab(page));
    ASSERT_TRUE(WaitUntil([] { return !screen_link::InputPanelUp(); })) << "the page left the panel up";
    const HWND list = Control(u"SysListView32");
    ASSERT_NE(list, nullptr);
    RECT before{};
    GetWindowRect(list, &before);
    // A first run preselects no city: OK has nothing to confirm.
    ASSERT_LT(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 0);
    ASSERT_TRUE(TapDone());
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (box = FindWindowW(WC_DIALOG, u"QOR Weather")) != nullptr && IsWindowVisible(box); }))
        << "no \"Please select city.\"";
    ASSERT_TRUE(Call("idle 300 10000"));
    ASSERT_TRUE(Call("key return"));
    ASSERT_TRUE(WaitUntil([] { return FindWindowW(WC_DIALOG, u"QOR Weather") == nullptr; }));
    ASSERT_TRUE(Call("idle 500 10000"));
    Shot(std::string("add_city_after_message_box_") + (page == 1 ? "by_country_" : "by_gps_") + shape.name);
    EXPECT_FALSE(screen_link::InputPanelUp()) << "the input panel came up with the box's closing";
    RECT after{};
    GetWindowRect(list, &after);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top) << "the list's height changed";
  }
  ASSERT_TRUE(SoftKey(1));
  EXPECT_EQ(WaitExit(nimbra_), 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, MessageBoxOverPages, ::testing::ValuesIn(kDeviceShapes), DeviceShapeTestName);

// A city that is already followed, chosen again: the sheet says so and stays open for another
// choice; nothing is added twice.
TEST_F(AddCityScreenTest, ACityAlreadyFollowedIsSaidSoAndTheSheetStays) {
  DWORD oslo = 0;
  beforeStart_ = [&] {
    oslo = CityId(u"Oslo", u"NO");
    ASSERT_TRUE(FollowCity(oslo, u"Oslo", u"NO"));
  };
  ASSERT_NE(StartSheet(240, 320, 96), nullptr);
  ASSERT_NE(oslo, 0u);
  const HWND edit = Control(u"Edit"), list = Control(u"SysListView32");
  ASSERT_TRUE(TapAt(edit));
  ASSERT_TRUE(Type("oslo"));
  const int row = RowAmongNamesTyped(u"oslo", oslo);
  ASSERT_GE(row, 0);
  ASSERT_TRUE(TapRow(list, row));
  HWND box = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (box = FindWindowW(WC_DIALOG, u"QOR Weather")) != nullptr && IsWindowVisible(box); }))
      << "nothing said";
  ASSERT_TRUE(Call("idle 300 10000"));
  Shot("add_city_same_city_twice_240x320");
  ASSERT_TRUE(Call("key return"));
  ASSERT_TRUE(WaitUntil([] { return FindWindowW(WC_DIALOG, u"QOR Weather") == nullptr; }));
  ASSERT_TRUE(Call("idle 300 10000"));
  EXPECT_TRUE(IsWindow(sheet_) && IsWindowVisible(sheet_)) << "the sheet closed with the message";
  EXPECT_EQ(Text(edit), u"oslo") << "the page lost what was typed";
  ASSERT_TRUE(SoftKey(1));
  EXPECT_EQ(WaitExit(nimbra_), 0);
  EXPECT_EQ(Favourites(), std::vector<DWORD>{oslo});
}

// A code that begins no airport's code: By Airport says why and what to type where the list was,
// as By Name does for a name, whole at every shape; rubbed out, the list is back.
class AirportHintShapes : public AddCityScreen, public ::testing::WithParamInterface<DeviceShape> {};

TEST_P(AirportHintShapes, ACodeNotFoundSaysWhy) {
  const DeviceShape shape = GetParam();
  ASSERT_NE(StartSheet(shape.width, shape.height, shape.dpi), nullptr);
  ASSERT_TRUE(TapTab(2));
  const HWND edit = Control(u"Edit"), list = Control(u"SysListView32"), hint = Control(u"Static");
  ASSERT_TRUE(edit && list);
  ASSERT_NE(hint, nullptr) << "the page has no hint";
  EXPECT_FALSE(IsWindowVisible(hint)) << "a hint with nothing typed";
  ASSERT_TRUE(TapAt(edit));
  ASSERT_TRUE(Type("xqxq"));
  ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(hint) && !IsWindowVisible(list); })) << "no hint in place of the list";
  EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 0);
  const std::u16string said = Text(hint);
  EXPECT_NE(said.find(u"No airport found"), std::u16string::npos);
  EXPECT_NE(said.find(u"JFK"), std::u16string::npos);
  const Picture shot = Shot(std::string("add_city_by_airport_nothing_found_") + shape.name);
  RECT shown{}, field{};
  ASSERT_TRUE(GetWindowRect(hint, &shown) && GetWindowRect(edit, &field));
  EXPECT_GE(shown.top, field.bottom) << "the hint stands over the code";
  EXPECT_GT(DarkPixels(shot, shown.left, shown.top, shown.right, std::min<int>(shown.bottom, shape.height)), S(20))
      << "the hint is not painted";
  // Whole: no line of it runs on under the input panel (the rows just above the panel are bare).
  if (const auto panel = screen::InputPanelRect(shape.width, shape.height); panel && screen_link::InputPanelUp())
    EXPECT_EQ(DarkPixels(shot, shown.left, panel->top - S(6), shown.right, panel->top), 0) << "the hint runs under the panel";
  ASSERT_TRUE(Call("key backspace backspace backspace backspace"));
  EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(list) && !IsWindowVisible(hint); }));
}

INSTANTIATE_TEST_SUITE_P(Shapes, AirportHintShapes, ::testing::ValuesIn(kDeviceShapes), DeviceShapeTestName);

TEST_F(AddCityScreenTest, CancelAddsNothing) {
  ASSERT_NE(StartSheet(240, 320, 96), nullptr);
  ASSERT_TRUE(SoftKey(1));
  EXPECT_EQ(WaitExit(nimbra_), 0);
  EXPECT_TRUE(Favourites().empty());
}

// The Back key (Escape) leaves the sheet as Cancel does, with a name half typed on By Name: the
// program ends, nothing is added, and the input panel the page raised goes down with it.
TEST_F(AddCityScreenTest, TheBackKeyCancelsTheSheet) {
  const HWND sheet = StartSheet(240, 320, 96);
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(TapAt(Control(u"Edit")));
  ASSERT_TRUE(Type("osl"));
  ASSERT_TRUE(screen_link::InputPanelUp());
  ASSERT_TRUE(Call("key back"));
  EXPECT_EQ(WaitExit(nimbra_), 0) << "the sheet stayed";
  EXPECT_TRUE(Favourites().empty());
  EXPECT_FALSE(screen_link::InputPanelUp());
}

// Without its database the program says so, the sheet still opens with empty lists, OK asks for
// a city, and Cancel closes it cleanly.
TEST_F(AddCityScreenTest, ADatabaseThatDoesNotOpen) {
  const size_t before = qor::ui::MessageBoxLog().size();
  qor::ui::ScriptMessageBoxAnswers({IDOK, IDOK});
  ASSERT_NE(StartSheet(240, 320, 96, false), nullptr);
  EXPECT_EQ(SendMessageW(Control(u"SysListView32"), LVM_GETITEMCOUNT, 0, 0), 0);
  ASSERT_TRUE(TapDone());
  ASSERT_TRUE(SoftKey(1));
  EXPECT_EQ(WaitExit(nimbra_), 0);
  const auto log = qor::ui::MessageBoxLog();
  std::vector<std::string> shown;
  for (size_t i = before; i < log.size(); ++i) shown.push_back(log[i].substr(0, log[i].rfind('|')));
  EXPECT_EQ(shown, (std::vector<std::string>{"QOR Weather|Error opening main database!", "QOR Weather|Please select city."}));
  EXPECT_TRUE(Favourites().empty());
}

}  // namespace
}  // namespace qor::test
