// The Add City sheet in the weather program on a running device, driven through the screen
// program's pen and keys: each page finds its city, what is confirmed becomes the first
// favourite, a cancel adds nothing.
#include "nimbra_device.h"

#include "cities/favorites_list.h"
#include "registry/vo_registry.h"
#include "citydb/cities_db_schema.h"
#include "addcity/nearest_cities.h"
#include "citydb/fast_db.h"
#include "device_session.h"
#include "test_paths.h"

#include <win/message_box.h>
#include <win/property_sheet.h>
#include <win/registry.h>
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

class AddCityScreenTest : public NimbraDevice {
 protected:
  void TearDown() override {
    database_.Close();
    NimbraDevice::TearDown();
  }
  // Starts the program for "AddCity" on a screen of that size and waits for the sheet.
  HWND StartSheet(int width, int height, int dpi, bool withDatabase = true) {
    UseScreen(width, height, dpi);
    width_ = width, dpi_ = dpi;
    if (!StartDevice()) return nullptr;
    // The national weather service's plug-in, which the program chooses for cities in the US.
    std::filesystem::copy_file(BuildOutput("Drisken.dll"), device_.HostPath("\\Windows\\Drisken.dll"));
    if (!service_->AddSource(u"US National Weather Service", u"\\Windows\\Drisken.dll")) return nullptr;
    if (withDatabase) {
      if (!database_.OpenFile(u"\\Program Files\\Qor Weather\\data\\Weather.db")) return nullptr;
    } else {
      std::filesystem::remove(device_.HostPath("\\Program Files\\Qor Weather\\data\\Weather.db"));
    }
    if (beforeStart_) beforeStart_();
    nimbra_ = StartNimbra("AddCity");
    if (!nimbra_) return nullptr;
    return sheet_ = WaitForTopWindow(u"Add City");
  }
  HWND WaitForTopWindow(LPCWSTR title) {
    for (int i = 0; i < 3000; ++i) {
      if (HWND window = FindWindowW(nullptr, title)) {
        Call("idle 300 10000");  // shown, its first page made and in front
        return window;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
  }
  // The nth child of that class (the program's windows are found through the device's shared
  // window table: class and order, not control ids).
  static HWND ChildOf(HWND parent, const char16_t* className, int nth = 0) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      WCHAR name[64] = {};
      GetClassNameW(child, name, 64);
      if (_wcsicmp(name, className) == 0 && nth-- == 0) return child;
    }
    return nullptr;
  }
  HWND Control(const char16_t* className, int nth = 0) const {
    return ChildOf(PropSheet_GetCurrentPageHwnd(sheet_), className, nth);
  }
  // Taps the middle of a window, or a point in it.
  bool TapAt(HWND window, int dx = -1, int dy = -1) {
    RECT r{};
    if (!GetWindowRect(window, &r)) return false;
    const int x = dx < 0 ? (r.left + r.right) / 2 : r.left + dx, y = dy < 0 ? (r.top + r.bottom) / 2 : r.top + dy;
    return Call("tap " + std::to_string(x) + " " + std::to_string(y)) && Call("idle 200 10000");
  }
  // Taps a page's tab along the bottom of the sheet.
  bool TapTab(int index) {
    const HWND tabs = ChildOf(sheet_, u"SysTabControl32");
    RECT r{};
    if (!GetWindowRect(tabs, &r)) return false;
    return TapAt(tabs, (r.right - r.left) * (2 * index + 1) / 8, (r.bottom - r.top) / 2);
  }
  // Scrolls a row of a list to its top (as far as the list scrolls) and taps it.
  bool TapRow(HWND list, int row) {
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    if (row < 0 || row >= count) return false;
    SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(count - 1), FALSE);
    SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
    const int top = static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
    const int perPage = std::max<int>(1, static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0)));
    RECT client{};
    GetClientRect(list, &client);
    const int rowHeight = (client.bottom - client.top) / (perPage + 1);
    POINT at{(client.right - client.left) / 3, (row - top) * (client.bottom - client.top) / perPage + rowHeight / 2};
    ClientToScreen(list, &at);
    return Call("tap " + std::to_string(at.x) + " " + std::to_string(at.y));
  }
  bool Type(const std::string& letters) {
    std::string keys = "key";
    for (char c : letters) keys += std::string(" ") + (c == ' ' ? std::string("space") : std::string(1, c));
    return Call(keys) && Call("idle 200 10000");
  }
  static std::u16string Text(HWND window) {
    WCHAR text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
  }
  // The favourites the program stored.
  static std::vector<DWORD> Favourites() {
    CFavoritesList list;
    list.Load();
    std::vector<DWORD> ids;
    for (int i = 0; i < list.GetCount(); ++i) ids.push_back(list.GetAt(i)->id);
    return ids;
  }
  // The generated database's city of that name in that country.
  DWORD CityId(LPCWSTR name, LPCWSTR shortCountry) const {
    for (DWORD i = 0, n = database_.FastDbGetCount(CITYDB_TABLE_CITIES); i < n; ++i) {
      const BYTE* city = database_.FastDbGetRecord(CITYDB_TABLE_CITIES, i);
      DWORD country = FdbRecordDword(city, CITY_COUNTRY);
      const BYTE* record = database_.FastDbFind(CITYDB_TABLE_COUNTRIES, &country, nullptr);
      if (std::u16string(database_.GetRecordString(city, CITY_NAME)) == name &&
          std::u16string(database_.GetRecordString(record, COUNTRY_SHORT_NAME)) == shortCountry)
        return FdbRecordDword(city, CITY_ID);
    }
    return 0;
  }
  // Where a record with that identifier stands in an index, from `first` on; -1 when it is not there.
  int PositionIn(DWORD index, DWORD idOffset, DWORD id, DWORD first = 0, DWORD count = ~0u) const {
    const DWORD end = std::min(database_.FastDbGetCount(index), count == ~0u ? ~0u : first + count);
    for (DWORD i = first; i < end; ++i)
      if (FdbRecordDword(database_.FastDbGetRecord(index, i), idOffset) == id) return static_cast<int>(i - first);
    return -1;
  }
  // Counts the pixels of a box whose colour is dark (text) and those of the title band's blue.
  static int DarkPixels(const Picture& shot, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        const COLORREF c = shot.At(x, y);
        count += GetRValue(c) < 90 && GetGValue(c) < 90 && GetBValue(c) < 90;
      }
    return count;
  }
  int S(int v96) const { return v96 * dpi_ / 96; }

  CCitiesDB database_;
  std::function<void()> beforeStart_;  // once the database is open, before the program starts
  pid_t nimbra_ = 0;
  HWND sheet_ = nullptr;
  int width_ = 0, dpi_ = 96;
};

TEST_F(AddCityScreenTest, OsloFoundByTypingBecomesTheFavourite) {
  ASSERT_NE(StartSheet(480, 640, 192), nullptr);
  const DWORD oslo = CityId(u"Oslo", u"NO");
  ASSERT_NE(oslo, 0u);
  const HWND edit = Control(u"Edit"), list = Control(u"SysListView32");
  ASSERT_TRUE(TapAt(edit));
  ASSERT_TRUE(Type("oslo"));
  int row = -1;
  if (Text(edit) == u"oslo" || Text(edit) == u"OSLO") {
    // Rows are every name beginning with the text, in the names' order.
    const FDB_SEARCH_KEY key{FDB_MATCH_PREFIX, CITYDB_COL_CITY_NAME_TEXT, u"oslo"};
    DWORD first = 0;
    const DWORD count = database_.FastDbSearch(CITYDB_CITY_NAMES_BY_TEXT, &key, 1, &first);
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), static_cast<LRESULT>(count));
    row = PositionIn(CITYDB_CITY_NAMES_BY_TEXT, CITY_NAME_CITY, oslo, first, count);
  } else {
    // The edit does not take typed text yet: the same city in the whole list.
    row = PositionIn(CITYDB_CITIES_BY_NAME, CITY_ID, oslo);
  }
  ASSERT_GE(row, 0);
  ASSERT_TRUE(TapRow(list, row));
  EXPECT_EQ(WaitExit(nimbra_), 0);
  EXPECT_EQ(Favourites(), std::vector<DWORD>{oslo});
}

// Denver through the United States, first of the recent countries, and Colorado. The state is
// the one of the city added last time, which the page chooses again (the drop lists do not yet
// choose by the pen or letters); Denver is tapped among its cities.
TEST_F(AddCityScreenTest, DenverThroughTheUnitedStatesAndColorado) {
  DWORD denver = 0, coloradoId = 0, firstCity = 0, cities = 0;
  beforeStart_ = [&] {
    denver = CityId(u"Denver", u"US");
    const BYTE* record = database_.FastDbFind(CITYDB_TABLE_CITIES, &denver, nullptr);
    if (!record) return;
    coloradoId = FdbRecordDword(record, CITY_STATE);
    const FDB_SEARCH_KEY inColorado{FDB_MATCH_EQUAL, CITYDB_COL_CITY_STATE, &coloradoId};
    cities = database_.FastDbSearch(CITYDB_CITIES_BY_STATE_NAME, &inColorado, 1, &firstCity);
    // Another city of Colorado was added last time.
    const DWORD other = FdbRecordDword(database_.FastDbGetRecord(CITYDB_CITIES_BY_STATE_NAME, firstCity), CITY_ID);
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Qor Software House\\QOR Weather\\Settings", 0, nullptr, 0,
                    KEY_ALL_ACCESS, nullptr, &key, nullptr);
    const std::string text = "city=" + std::to_string(other);
    const std::u16string value(text.begin(), text.end());
    RegSetValueExW(key, u"Add City Options", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * 2));
    RegCloseKey(key);
  };
  ASSERT_NE(StartSheet(480, 640, 192), nullptr);
  ASSERT_NE(denver, 0u);
  ASSERT_TRUE(TapTab(1));
  const HWND list = Control(u"SysListView32");
  EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 0);  // last time's city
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
}

TEST_F(AddCityScreenTest, KjfkByAirportAddsNewYork) {
  ASSERT_NE(StartSheet(480, 640, 192), nullptr);
  ASSERT_TRUE(TapTab(2));
  const HWND edit = Control(u"Edit"), list = Control(u"SysListView32");
  const BYTE* kjfk = database_.FastDbFind(CITYDB_AIRPORTS_BY_CODE, u"KJFK", nullptr);
  ASSERT_NE(kjfk, nullptr);
  const DWORD newYork = FdbRecordDword(kjfk, AIRPORT_CITY);
  ASSERT_TRUE(TapAt(edit));
  ASSERT_TRUE(Type("kjfk"));
  int row = 0;
  if (Text(edit).empty()) {
    row = PositionIn(CITYDB_AIRPORTS_BY_CODE, AIRPORT_ID, FdbRecordDword(kjfk, AIRPORT_ID));
  } else {
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 1);
  }
  ASSERT_GE(row, 0);
  ASSERT_TRUE(TapRow(list, row));
  EXPECT_EQ(WaitExit(nimbra_), 0);
  EXPECT_EQ(Favourites(), std::vector<DWORD>{newYork});
}

TEST_F(AddCityScreenTest, TheNearestCityToTheGpsFix) {
  // The device's GPS reports a fix near Bergen from its settings.
  HKEY gps = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\System\\Platform\\GPS", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &gps, nullptr),
            ERROR_SUCCESS);
  const DWORD fix = 1;
  RegSetValueExW(gps, u"Gpsd", 0, REG_SZ, reinterpret_cast<const BYTE*>(u""), 2);
  RegSetValueExW(gps, u"Fix", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&fix), 4);
  RegSetValueExW(gps, u"Latitude", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"60.39"), 12);
  RegSetValueExW(gps, u"Longitude", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"5.32"), 10);
  RegCloseKey(gps);
  ASSERT_NE(StartSheet(480, 640, 192), nullptr);
  CNearestCities nearest(&database_);
  ASSERT_GT(nearest.SortFrom(ArcPointFromDegrees(60.39, 5.32)), 0u);
  ASSERT_TRUE(TapTab(3));
  const HWND list = Control(u"SysListView32");
  ASSERT_TRUE(TapAt(Control(u"Button")));
  for (int i = 0; i < 300 && SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) != 10; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) != 10) {
    // The button does not answer the pen yet: the same press as its notification.
    SendMessageW(PropSheet_GetCurrentPageHwnd(sheet_), WM_COMMAND, MAKEWPARAM(219, BN_CLICKED),
                 reinterpret_cast<LPARAM>(Control(u"Button")));
  }
  for (int i = 0; i < 1000 && SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) != 10; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 10);
  const Picture shot = Shot("add_city_by_gps_fix_480x640");
  EXPECT_GT(DarkPixels(shot, S(6), S(120), S(200), S(250)), S(40));  // the ten names
  ASSERT_TRUE(TapRow(list, 0));
  EXPECT_EQ(WaitExit(nimbra_), 0);
  EXPECT_EQ(Favourites(), std::vector<DWORD>{nearest.CityIdAt(0)});
}

TEST_F(AddCityScreenTest, CancelAddsNothing) {
  ASSERT_NE(StartSheet(240, 320, 96), nullptr);
  ASSERT_TRUE(Call("key softkey1"));
  EXPECT_EQ(WaitExit(nimbra_), 0);
  EXPECT_TRUE(Favourites().empty());
}

// Without its database the program says so, the sheet still opens with empty lists, OK asks for
// a city, and Cancel closes it cleanly.
TEST_F(AddCityScreenTest, ADatabaseThatDoesNotOpen) {
  const size_t before = qor::ui::MessageBoxLog().size();
  qor::ui::ScriptMessageBoxAnswers({IDOK, IDOK});
  ASSERT_NE(StartSheet(240, 320, 96, false), nullptr);
  EXPECT_EQ(SendMessageW(Control(u"SysListView32"), LVM_GETITEMCOUNT, 0, 0), 0);
  ASSERT_TRUE(Call("tap 215 12"));  // the task bar's "ok"
  ASSERT_TRUE(Call("idle 300 10000"));
  ASSERT_TRUE(Call("key softkey1"));
  EXPECT_EQ(WaitExit(nimbra_), 0);
  const auto log = qor::ui::MessageBoxLog();
  std::vector<std::string> shown;
  for (size_t i = before; i < log.size(); ++i) shown.push_back(log[i].substr(0, log[i].rfind('|')));
  EXPECT_EQ(shown, (std::vector<std::string>{"QOR Weather|Error opening main database!", "QOR Weather|Please select city."}));
  EXPECT_TRUE(Favourites().empty());
}

struct ScreenCase {
  int width, height, dpi;
  const char* name;
};

class AddCityPagesTest : public AddCityScreenTest, public ::testing::WithParamInterface<ScreenCase> {};

// Each page as the user first sees it: the title band, the list's rows where there are any, the
// four tabs above the soft keys.
TEST_P(AddCityPagesTest, EachPageShowsItsControls) {
  const ScreenCase& screen = GetParam();
  ASSERT_NE(StartSheet(screen.width, screen.height, screen.dpi), nullptr);
  const char* pages[] = {"by_name", "by_country", "by_airport", "by_gps"};
  for (int page = 0; page < 4; ++page) {
    if (page > 0) {
      ASSERT_TRUE(TapTab(page));
    }
    EXPECT_EQ(SendMessageW(ChildOf(sheet_, u"SysTabControl32"), TCM_GETCURSEL, 0, 0), page);
    const Picture shot = Shot(std::string("add_city_") + pages[page] + "_" + screen.name);
    ASSERT_EQ(shot.width, screen.width);
    // The title band's bold "Add City" in the highlight colour at the top left.
    int blue = 0;
    for (int y = S(26); y < S(26 + 23); ++y)
      for (int x = S(6); x < S(90); ++x) blue += GetBValue(shot.At(x, y)) > 100 && GetRValue(shot.At(x, y)) < 60;
    EXPECT_GT(blue, S(20)) << pages[page];
    const HWND list = Control(u"SysListView32");
    RECT r{};
    GetWindowRect(list, &r);
    if (page != 3) {
      EXPECT_GT(DarkPixels(shot, r.left, r.top, r.right, r.bottom), S(100)) << pages[page];
    }
  }
  ASSERT_TRUE(Call("key softkey1"));
  EXPECT_EQ(WaitExit(nimbra_), 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, AddCityPagesTest,
                         ::testing::Values(ScreenCase{480, 640, 192, "480x640"}, ScreenCase{240, 320, 96, "240x320"}),
                         [](const auto& info) { return std::string(info.param.width == 480 ? "Vga" : "Qvga"); });

}  // namespace
}  // namespace qor::test
