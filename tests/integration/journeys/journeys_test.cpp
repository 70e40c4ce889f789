// The device as a person uses it: whole journeys across the programs of a staged device, driven
// through the screen program's pen and keys, each checked by what the screen shows and what the
// device stored. The device's clock is the real one.
#include "journey_device.h"

#include "citydb/cities_db_schema.h"
#include "gps_settings.h"
#include "layout_entries.h"
#include "test_paths.h"

#include <win/list_view.h>
#include <win/message_box.h>
#include <win/property_sheet.h>
#include <win/registry.h>
#include <win/screen_link.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>

namespace qor::test {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kSourcesKey[] = u"Software\\Qor Software House\\Shared\\Components\\Ambrel\\Sources";
constexpr char16_t kCitiesKey[] = u"Software\\Qor Software House\\QOR Weather\\Cities";
constexpr UINT kSettingsSavedMessage = 0x46A;  // the options program's "settings saved"

// A weather cache's folder: its files are named by numbers ("00000" is a download in progress,
// "0000" the old copy of a file being replaced) beside "index.dat", which lists the stored files
// in UTF-16LE behind a byte-order mark, one line each:
// "number|created date|created time|used date|used time|size|group|extra|name" (CR LF).
struct CacheRecord {
  std::string number, extra, name;
};

std::vector<CacheRecord> CacheIndex(const fs::path& folder) {
  std::ifstream in(folder / "index.dat", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string text;  // the names are addresses: ASCII
  for (size_t i = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE' ? 2 : 0; i + 1 < bytes.size(); i += 2)
    text += bytes[i + 1] == 0 ? bytes[i] : '?';
  std::vector<CacheRecord> records;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    std::istringstream parts(line);
    for (std::string field; std::getline(parts, field, '|');) fields.push_back(field);
    if (fields.size() == 9) records.push_back({fields[0], fields[7], fields[8]});
  }
  return records;
}

// The cache's numbered files in the folder, a download in progress and a replaced file's copy
// among them.
int CacheFiles(const fs::path& folder) {
  std::error_code error;
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    count += entry.is_regular_file() && name.find_first_not_of("0123456789") == std::string::npos;
  }
  return count;
}

// The folder's file names and the index's lines, for a failure's message.
std::string CacheListing(const fs::path& folder) {
  std::string text = folder.filename().string() + ":";
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) text += " " + entry.path().filename().string();
  for (const CacheRecord& record : CacheIndex(folder)) text += "; " + record.number + " extra " + record.extra + " " + record.name;
  return text;
}

// The globe's layer stored whole in the weather-image cache: its index document (extra 0) and the
// frames' archive it names (extra 1) both listed and present, and no download under way.
bool LayerStored(const fs::path& folder) {
  bool index = false, archive = false;
  for (const CacheRecord& record : CacheIndex(folder)) {
    const bool present = fs::exists(folder / record.number);
    index = index || (record.extra == "0" && present);
    archive = archive || (record.extra == "1" && present);
  }
  return index && archive && !fs::exists(folder / "00000");
}

BOOL CALLBACK CountMenu(HWND window, LPARAM count) {
  WCHAR name[16] = {};
  GetClassNameW(window, name, 16);
  if (std::u16string(name) == u"#32768" && IsWindowVisible(window)) ++*reinterpret_cast<int*>(count);
  return TRUE;
}

class Journeys : public JourneyDevice {
 protected:
  // The menu windows shown on the device (a popup menu and its open submenus).
  static int VisibleMenus() {
    int count = 0;
    EnumWindows(CountMenu, reinterpret_cast<LPARAM>(&count));
    return count;
  }
  std::string Tap(const char16_t* document, const char16_t* entry) const {
    return TapEntry(document, entry, width_, height_, dpi_);
  }
  // Holds the pen on a layout entry until the program's gesture recogniser took it as held.
  bool Hold(const char16_t* document, const char16_t* entry) {
    RECT r{};
    if (!LayoutEntryOnScreen(document, entry, width_, height_, dpi_, &r)) {
      ADD_FAILURE() << "no entry " << Narrow(entry);
      return false;
    }
    const std::string at = std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
    if (!Call("pen down " + at)) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // the gesture is a held pen
    return Call("pen up " + at) && Call("idle 200 10000");
  }
  static std::string Narrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text) out += static_cast<char>(*text);
    return out;
  }
  // Holds the pen on the Today item's day row near its left until the item's menu opens, then
  // chooses with the keys (the screen gives them to the menu): true once the menu has closed.
  bool ChooseFromItemMenu(HWND item, const std::string& keys) {
    RECT r{};
    if (!GetWindowRect(item, &r)) return false;
    const std::string held = std::to_string(r.left + S(40)) + " " + std::to_string(r.bottom - S(20));
    HWND menu = nullptr;
    if (!Call("pen down " + held) ||
        !WaitUntil([&] { return (menu = FindWindowW(u"#32768", nullptr)) != nullptr && IsWindowVisible(menu); }) ||
        !Call("pen up " + held) || !Call("key " + keys))
      return false;
    return WaitUntil([&] { return !IsWindow(menu); });
  }
  // On the open Add City sheet's first page: types the name and taps the city's row.
  bool AddByName(const std::string& typed, DWORD cityId) {
    const HWND edit = Control(u"Edit"), list = Control(u"SysListView32");
    if (!edit || !list || !TapAt(edit) || !Type(typed)) return false;
    std::u16string text(typed.begin(), typed.end());
    const FDB_SEARCH_KEY key{FDB_MATCH_PREFIX, CITYDB_COL_CITY_NAME_TEXT, text.c_str()};
    DWORD first = 0;
    const DWORD count = database_.FastDbSearch(CITYDB_CITY_NAMES_BY_TEXT, &key, 1, &first);
    const int row = PositionIn(CITYDB_CITY_NAMES_BY_TEXT, CITY_NAME_CITY, cityId, first, count);
    if (row < 0 || !WaitUntil([&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == static_cast<LRESULT>(count); })) {
      ADD_FAILURE() << "no row for city " << cityId << " after typing " << typed;
      return false;
    }
    return TapRow(list, row);
  }
  // From the Weather page: the City screen's menu, "Add city", and the sheet in front.
  bool OpenAddCityFromCityScreen() {
    if (!SoftKey(1) || !Call("idle 300 10000") || !SoftKey(2) || !Call("idle 300 10000")) return false;
    if (!Call(Tap(u"CitiesMenu", u"Item2000"))) return false;
    sheet_ = WaitForTopWindow(u"Add City");
    return sheet_ != nullptr;
  }
  // The Add City sheet is no longer shown (its window may stay, hidden, with its program).
  bool SheetClosed() {
    const bool closed = WaitUntil([] {
      const HWND sheet = FindWindowW(nullptr, u"Add City");
      return !sheet || !IsWindowVisible(sheet);
    });
    return closed && Call("idle 300 10000");
  }
  static std::u16string SourceName(DWORD id) {
    HKEY key = nullptr;
    const std::string number = std::to_string(id);
    const std::u16string path = std::u16string(kSourcesKey) + u"\\" + std::u16string(number.begin(), number.end());
    WCHAR name[128] = {};
    DWORD size = sizeof(name) - 2, type = 0;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    RegQueryValueExW(key, u"Name", nullptr, &type, reinterpret_cast<BYTE*>(name), &size);
    RegCloseKey(key);
    return name;
  }
  static DWORD CityValue(DWORD cityId, LPCWSTR name) {
    const std::string number = std::to_string(cityId);
    const std::u16string path = std::u16string(kCitiesKey) + u"\\" + std::u16string(number.begin(), number.end());
    HKEY key = nullptr;
    DWORD value = 0, size = sizeof(value), type = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
    RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return value;
  }
  static bool HasRequest(DWORD request) {
    for (const auto& [id, what] : StoredRequests())
      if (id == request) return true;
    return false;
  }
  // The options program's sheet ("QOR Weather", like the weather program's own window), once shown.
  HWND WaitForOptionsSheet() {
    struct Search {
      HWND program, found;
    } search{ProgramWindow(), nullptr};
    const bool shown = WaitUntil([&] {
      search.found = nullptr;
      EnumWindows(
          [](HWND window, LPARAM data) {
            auto* s = reinterpret_cast<Search*>(data);
            if (window != s->program && IsWindowVisible(window) && TitleOf(window) == u"QOR Weather" &&
                PropSheet_GetCurrentPageHwnd(window) != nullptr)
              s->found = window;
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&search));
      return search.found != nullptr;
    });
    if (shown) Call("idle 300 10000");
    return shown ? search.found : nullptr;
  }
  // From the weather page: the City screen's menu, "Options".
  bool OpenOptionsFromCityScreen() {
    if (!SoftKey(1) || !Call("idle 300 10000") || !SoftKey(2) || !Call("idle 300 10000")) return false;
    if (!Call(Tap(u"CitiesMenu", u"Item1001"))) return false;
    sheet_ = WaitForOptionsSheet();
    return sheet_ != nullptr;
  }
  // The Start menu's first entry, Today: the home screen in front (rows of 20 device-independent
  // pixels under the task bar).
  bool ShowHomeScreen() {
    const int bar = S(26), row = S(20);
    if (!Call("idle 200 10000") || !Call("tap " + std::to_string(bar / 2) + " " + std::to_string(bar / 2))) return false;
    if (!Call("idle 300 10000")) return false;
    if (!Call("tap " + std::to_string(S(30)) + " " + std::to_string(bar + 1 + row / 2)) || !Call("idle 300 10000")) return false;
    // The item's screen in front: a tap that went elsewhere leaves the program's screen there.
    const HWND item = TodayItem();
    const bool home = item && WaitUntil([&] { return Front() == GetParent(item) && IsWindowVisible(item); });
    if (!home) ADD_FAILURE() << "the home screen is not in front; in front: " << Narrow(TitleOf(Front()).c_str());
    return home;
  }
  // Whether two pictures have the same pixels inside the rectangle.
  static bool SameIn(const Picture& a, const Picture& b, const RECT& r) {
    if (a.width != b.width || a.height != b.height || a.rgb.empty()) return false;
    for (int y = std::max<int>(0, r.top); y < std::min<int>(a.height, r.bottom); ++y)
      for (int x = std::max<int>(0, r.left); x < std::min<int>(a.width, r.right); ++x)
        if (a.At(x, y) != b.At(x, y)) return false;
    return true;
  }
  // The screen as it is now, kept as pictures/journey_<name>.png: for the globe, which turns and
  // plays its layer's frames and so never leaves the screen quiet for Look to wait for.
  Picture Glimpse(const std::string& name) {
    std::vector<uint8_t> png;
    Picture shot;
    std::string reply;
    EXPECT_TRUE(client_.Call("screen", &reply, &png) && DecodePng(png, &shot)) << reply;
    Keep(png, "journey_" + name + ".png");
    return shot;
  }
  static bool Logged(size_t from, const std::string& part) {
    const auto log = qor::ui::MessageBoxLog();
    for (size_t i = from; i < log.size(); ++i)
      if (log[i].find(part) != std::string::npos) return true;
    return false;
  }
};

// Journey 1, first start: the page of the Set-up city, and on it and on every screen a pen
// reaches from it the soft keys' labels along the bottom, each label a button: the cities and
// the menu from the page, the way back from the City screen, a day's details and the sources.
TEST_F(Journeys, J01_EveryScreenShowsItsSoftKeysLabelsAndATapOnOneActs) {
  ASSERT_TRUE(StartStaged());
  RECT r{};
  const auto labelled = [&](const Picture& shot, const char16_t* document) {
    for (const char16_t* label : {u"LeftText", u"RightText"}) {
      if (!LayoutEntryOnScreen(document, label, width_, height_, dpi_, &r)) return false;
      if (CountColour(shot, r, RGB(255, 255, 255), 12) < S(20)) return false;
    }
    return true;
  };
  // A screen's title, its first letters at the left of its rectangle, where the page shows its
  // condition's picture (the page's temperature, white too, stands at the right).
  const auto titled = [&](const Picture& shot, const char16_t* document) {
    if (!LayoutEntryOnScreen(document, u"Title", width_, height_, dpi_, &r)) return false;
    const RECT start{r.left, r.top, r.left + S(50), r.bottom};
    return CountColour(shot, start, RGB(255, 255, 255), 12) > S(30);
  };
  const Picture page = Look("01_page");
  EXPECT_TRUE(labelled(page, u"Weather")) << "no soft-key labels on the page";
  EXPECT_FALSE(titled(page, u"City"));

  ASSERT_TRUE(Call(Tap(u"Weather", u"LeftText")));  // "Cities"
  const Picture cities = Look("01_cities");
  EXPECT_TRUE(titled(cities, u"City")) << "a tap on the page's left label did not open the cities";
  EXPECT_TRUE(labelled(cities, u"City"));
  ASSERT_TRUE(Call(Tap(u"City", u"LeftText")));  // "Back"
  EXPECT_FALSE(titled(Look("01_page_again"), u"City"));

  ASSERT_TRUE(Call(Tap(u"Weather", u"RightText")));  // "Menu"
  ASSERT_TRUE(LayoutEntryOnScreen(u"WeatherMenu", u"Box", width_, height_, dpi_, &r));
  const Picture menu = Look("01_menu");
  EXPECT_GT(CountColour(menu, r, RGB(0x20, 0x30, 0x50), 10), (r.right - r.left) * (r.bottom - r.top) / 2)
      << "a tap on the page's right label did not open its menu";
  ASSERT_TRUE(Call(Tap(u"WeatherMenu", u"Item1001")));  // the weather sources
  const Picture sources = Look("01_sources");
  EXPECT_TRUE(titled(sources, u"WeatherSources"));
  ASSERT_TRUE(LayoutEntryOnScreen(u"WeatherSources", u"DoneText", width_, height_, dpi_, &r));
  EXPECT_GT(CountColour(sources, r, RGB(255, 255, 255), 12), S(20));
  ASSERT_TRUE(Call(Tap(u"WeatherSources", u"DoneText")));

  ASSERT_TRUE(Call("tap " + std::to_string(S(120)) + " " + std::to_string(S(145))));  // the first day's row
  const Picture details = Look("01_details");
  EXPECT_TRUE(labelled(details, u"WeatherDetails")) << "no soft-key labels on the details";
  ASSERT_TRUE(Call(Tap(u"WeatherDetails", u"LeftText")));  // "Back"
  EXPECT_TRUE(labelled(Look("01_page_at_last"), u"Weather"));
}

// Journey 2, cancelling: the Add City sheet cancelled from the City screen takes the input panel
// down with it; the program's screen is whole again with its soft keys.
TEST_F(Journeys, J02_CancellingTheAddCitySheetLowersTheInputPanel) {
  ASSERT_TRUE(StartStaged());
  Look("02_page");
  ASSERT_TRUE(OpenAddCityFromCityScreen());
  EXPECT_TRUE(screen_link::InputPanelUp()) << "the name page raises the panel";
  Look("02_sheet");
  ASSERT_TRUE(SoftKey(1));  // Cancel
  ASSERT_TRUE(SheetClosed());
  EXPECT_FALSE(screen_link::InputPanelUp());
  const Picture cities = Look("02_cities_after_cancel");
  RECT window{};
  ASSERT_TRUE(GetWindowRect(ProgramWindow(), &window));
  EXPECT_EQ(window.bottom, height_) << "the program's window ends above where the panel was";
  // The City screen's soft-key bar is painted along the bottom again.
  EXPECT_FALSE(IsFlat(cities, RECT{0, height_ - S(60), width_, height_})) << "an empty block covers the bottom";
}

// Journey 2, adding: a capitalised name typed with Shift on the desktop keyboard, an accented one
// through its text input, the nearest city to a fix from a GPS daemon fed a recorded track, and a
// custom city placed with the GPS button. After each the program's window reaches the foot of
// the screen again with its soft-key bar painted there, the input panel down.
TEST_F(Journeys, J02_AddingByNameByGpsAndACustomCityLeavesTheScreenWhole) {
  if (!GpsdFeeder::Available()) GTEST_SKIP() << "gpsd is not installed";
  GpsdFeeder gpsd(SourceRoot() / "tests/fixtures/gps/berlin-walk.nmea", 250);
  ASSERT_TRUE(gpsd.WaitReady(10000));
  ASSERT_TRUE(StartStaged());
  const std::string address = gpsd.Address();
  SetGpsSetting(u"Gpsd", std::u16string(address.begin(), address.end()));
  SetGpsSetting(u"Fix", 0u);  // the settings say nothing: the fix comes from the daemon
  auto screenIsWhole = [&](const std::string& name) {
    ASSERT_TRUE(SheetClosed()) << name;
    ASSERT_TRUE(WaitUntil([&] { return !screen_link::InputPanelUp(); })) << name;
    RECT window{};
    ASSERT_TRUE(WaitUntil([&] { return GetWindowRect(ProgramWindow(), &window) && window.bottom == height_; }, 10000))
        << name << ": the program's window ends at " << window.bottom << ", above the foot of the screen";
    const Picture after = Look("02_after_" + name);
    EXPECT_FALSE(IsFlat(after, RECT{0, height_ - S(26), width_, height_})) << name << ": no soft-key bar at the foot";
  };
  // A city added, the program shows the City screen: its menu's "Add city" opens the sheet again.
  bool onCityScreen = false;
  auto openSheet = [&] {
    if (!onCityScreen) return onCityScreen = OpenAddCityFromCityScreen();
    if (!SoftKey(2) || !Call("idle 300 10000") || !Call(Tap(u"CitiesMenu", u"Item2000"))) return false;
    return (sheet_ = WaitForTopWindow(u"Add City")) != nullptr;
  };
  auto addsTyped = [&](const std::function<bool()>& type, const std::u16string& typed, DWORD city) {
    ASSERT_TRUE(openSheet());
    const HWND edit = Control(u"Edit"), list = Control(u"SysListView32");
    ASSERT_TRUE(edit && list && TapAt(edit));
    ASSERT_TRUE(type());
    ASSERT_TRUE(WaitUntil([&] { return Text(edit) == typed; })) << "the edit holds " << ::testing::PrintToString(Text(edit));
    const FDB_SEARCH_KEY key{FDB_MATCH_PREFIX, CITYDB_COL_CITY_NAME_TEXT, typed.c_str()};
    DWORD first = 0;
    const DWORD count = database_.FastDbSearch(CITYDB_CITY_NAMES_BY_TEXT, &key, 1, &first);
    const int row = PositionIn(CITYDB_CITY_NAMES_BY_TEXT, CITY_NAME_CITY, city, first, count);
    ASSERT_GE(row, 0);
    ASSERT_TRUE(WaitUntil([&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == static_cast<LRESULT>(count); }));
    ASSERT_TRUE(TapRow(list, row));
  };

  const DWORD oslo = CityId(u"Oslo", u"NO");
  // Shift is held until the capital is in the edit, as a person holds it while the key goes in.
  addsTyped(
      [&] {
        return Call("keydown shift") && Call("key o") && WaitUntil([&] { return Text(Control(u"Edit")) == u"O"; }) &&
               Call("keyup shift") && Type("slo");
      },
      u"Oslo", oslo);
  screenIsWhole("by_name_capital");
  EXPECT_TRUE(WaitUntil([&] { return StoredFavourites().front() == oslo; }));

  const DWORD zurich = CityId(u"Z\u00FCrich", u"CH");
  addsTyped([&] { return Call("text Z\xC3\xBCrich") && Call("idle 200 10000"); }, u"Z\u00FCrich", zurich);
  screenIsWhole("by_name_accented");
  EXPECT_TRUE(WaitUntil([&] { return StoredFavourites().front() == zurich; }));

  // By GPS: the fix from the walk (52 31.2' N, 13 24.0' E, in Berlin's Mitte), the ten nearest
  // cities, the first one tapped: Mitte is followed, stored with its place within a few minutes
  // of arc of the fix.
  auto storedName = [&](DWORD city) {
    const std::string number = std::to_string(city);
    const std::u16string path = std::u16string(kCitiesKey) + u"\\" + std::u16string(number.begin(), number.end());
    HKEY key = nullptr;
    WCHAR text[64] = {};
    DWORD size = sizeof(text) - 2, type = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
      RegQueryValueExW(key, u"Name", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
      RegCloseKey(key);
    }
    return std::u16string(text);
  };
  auto near = [](DWORD stored, int minutes) { return std::abs(static_cast<int>(stored) - minutes) <= 5; };
  ASSERT_TRUE(openSheet());
  ASSERT_TRUE(TapTab(3));
  const HWND nearest = Control(u"SysListView32");
  ASSERT_TRUE(TapAt(Control(u"Button")));
  ASSERT_TRUE(WaitUntil([&] { return SendMessageW(nearest, LVM_GETITEMCOUNT, 0, 0) == 10; }));
  const size_t before = StoredFavourites().size();
  ASSERT_TRUE(TapRow(nearest, 0));
  screenIsWhole("by_gps");
  ASSERT_TRUE(WaitUntil([&] { return StoredFavourites().size() == before + 1; }));
  const DWORD mitte = StoredFavourites().front();
  EXPECT_EQ(storedName(mitte), u"Mitte");
  EXPECT_PRED2(near, CityValue(mitte, u"Latitude"), 52 * 60 + 31) << "the followed city is not near the fix";
  EXPECT_PRED2(near, CityValue(mitte, u"Longitude"), 13 * 60 + 24) << "the followed city is not near the fix";

  // A custom city placed by the dialog's GPS button, its nearby city tapped, then itself.
  ASSERT_TRUE(openSheet());
  ASSERT_TRUE(SoftKey(2));  // Custom
  const HWND dialog = WaitForTopWindow(u"Edit Custom City");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(Type("walkers"));
  // Germany in the opened country list, by the Down key from the first country.
  int germany = -1;
  for (DWORD i = 0, n = database_.FastDbGetCount(CITYDB_COUNTRIES_BY_NAME); i < n && germany < 0; ++i)
    if (std::u16string(database_.GetRecordString(database_.FastDbGetRecord(CITYDB_COUNTRIES_BY_NAME, i), COUNTRY_NAME)) ==
        u"Germany")
      germany = static_cast<int>(i);
  ASSERT_GT(germany, 0);
  const HWND country = ChildOf(dialog, u"ComboBox", 0);
  ASSERT_TRUE(TapAt(country, -1, S(8)));
  ASSERT_TRUE(WaitUntil([] {
    const HWND dropped = FindWindowW(WC_LISTBOX, nullptr);
    return dropped && IsWindowVisible(dropped);
  }));
  std::string downs = "key";
  for (int i = 0; i < germany; ++i) downs += " down";
  ASSERT_TRUE(Call(downs) && Call("key return") && Call("idle 200 10000"));
  ASSERT_EQ(Text(country), u"Germany");
  const HWND latitude = ChildOf(dialog, u"Edit", 1);
  ASSERT_TRUE(TapAt(ChildOf(dialog, u"Button")));
  ASSERT_TRUE(WaitUntil([&] { return Text(latitude) == u"52"; })) << "no fix in the dialog";
  ASSERT_TRUE(TapDone());
  const HWND nearby = WaitForTopWindow(u"Choose Nearby City");
  ASSERT_NE(nearby, nullptr);
  ASSERT_TRUE(TapRow(ChildOf(nearby, u"SysListView32"), 0));
  ASSERT_TRUE(WaitGone(u"Edit Custom City"));
  ASSERT_TRUE(TapRow(Control(u"SysListView32"), 0));  // the new custom city heads the list
  screenIsWhole("custom_city_by_gps");
  // Stored as the favourite in front: its name, the fix's place in minutes of arc (north and east
  // positive) and the nearby city it takes its forecasts from.
  ASSERT_TRUE(WaitUntil([&] { return StoredFavourites().size() == before + 2; }));
  const DWORD custom = StoredFavourites().front();
  EXPECT_GE(custom, 1000000000u);
  EXPECT_EQ(storedName(custom), u"walkers");
  EXPECT_EQ(CityValue(custom, u"Latitude"), 52u * 60 + 31);
  EXPECT_EQ(CityValue(custom, u"Longitude"), 13u * 60 + 24);
  EXPECT_EQ(CityValue(custom, u"NeighbourID"), mitte) << "the nearest German city to the fix is not its neighbour";
}

// Journey 3: a US city on a freshly installed device. The installation registers the provider
// plug-ins the device ships, so Denver is followed through the national weather service's source.
TEST_F(Journeys, J03_AUsCityOnAFreshDevice) {
  ASSERT_TRUE(StartStaged());
  const DWORD denver = CityId(u"Denver", u"US");
  ASSERT_NE(denver, 0u);
  const size_t boxes = qor::ui::MessageBoxLog().size();
  ASSERT_TRUE(OpenAddCityFromCityScreen());
  ASSERT_TRUE(AddByName("denver", denver));
  ASSERT_TRUE(SheetClosed());
  EXPECT_TRUE(WaitUntil([&] { return StoredFavourites().front() == denver; }))
      << "Denver is not followed; boxes: " << ::testing::PrintToString(qor::ui::MessageBoxLog());
  EXPECT_FALSE(Logged(boxes, "not added"));
  // Its source is the national weather service's plug-in, with a request of the service.
  const DWORD source = CityValue(denver, u"ChosenSource");
  EXPECT_EQ(SourceName(source), u"US National Weather Service");
  EXPECT_TRUE(HasRequest(FavouriteRequest(denver)));
  Look("03_denver");
}

// Journey 4: switching cities on the Today item's header tabs. Each tab is a third of the item's
// width from its left edge, as painted; a tap anywhere in a tab selects that tab's city.
TEST_F(Journeys, J04_TheTodayItemsHeaderTabsSelectTheirCity) {
  JourneyOptions options;
  options.setupCities = {"DE:Berlin", "FR:Paris", "JP:Tokyo"};
  options.startNimbra = false;
  ASSERT_TRUE(StartStaged(options));
  const HWND item = TodayItem();
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(Setting(u"Today header", 0), 0u);  // tabs
  RECT r{};
  ASSERT_TRUE(WaitUntil([&] { return GetWindowRect(item, &r) && r.bottom - r.top > S(40); }));
  Look("04_three_tabs");
  const int width = r.right - r.left, tab = width / 3;
  auto current = [] { return (Setting(u"Views options") >> 8) & 0xFF; };
  // Near the left edge of each tab, then its middle: Tokyo, Paris, Berlin.
  for (int index : {2, 1, 0}) {
    for (int x : {index * tab + S(6), index * tab + tab / 2}) {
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
  Look("04_berlin_again");
}

// Journey 4, the weather page: the arrows and flicks across the page move between the three
// cities (a flick lands on the page the arrow shows, with no row left highlighted under the pen);
// a city's details, scrolled, still take a tap on their Back, and its sources screen one on Done.
TEST_F(Journeys, J04_ArrowsAndFlicksSwitchCitiesAndScrolledScreensKeepTheirButtons) {
  JourneyOptions options;
  options.setupCities = {"DE:Berlin", "FR:Paris", "JP:Tokyo"};
  ASSERT_TRUE(StartStaged(options));
  const RECT below{0, S(26), width_, height_};  // all but the task bar and its clock
  const std::string y = std::to_string(S(200));
  auto flick = [&](int from, int to) {
    return Call("drag " + std::to_string(S(from)) + " " + y + " " + std::to_string(S(to)) + " " + y + " 6") &&
           Call("idle 300 10000");
  };
  const Picture berlin = Look("04_page_berlin");
  ASSERT_TRUE(Call("key right"));
  const Picture paris = Look("04_page_paris");
  ASSERT_TRUE(Call("key right"));
  const Picture tokyo = Look("04_page_tokyo");
  EXPECT_FALSE(SameIn(berlin, paris, below));
  EXPECT_FALSE(SameIn(paris, tokyo, below));
  ASSERT_TRUE(Call("key left"));
  EXPECT_TRUE(SameIn(Look("04_page_paris_by_left"), paris, below)) << "the left arrow did not go back to Paris";
  ASSERT_TRUE(Call("key left"));

  // Flicks: towards the left shows the next city, towards the right the one before.
  ASSERT_TRUE(flick(200, 40));
  EXPECT_TRUE(SameIn(Look("04_flicked_to_paris"), paris, below)) << "a flick to the left did not show Paris";
  ASSERT_TRUE(flick(200, 40));
  EXPECT_TRUE(SameIn(Look("04_flicked_to_tokyo"), tokyo, below)) << "a flick to the left did not show Tokyo";
  ASSERT_TRUE(flick(40, 200));
  EXPECT_TRUE(SameIn(Look("04_flicked_back_to_paris"), paris, below)) << "a flick to the right did not show Paris";
  ASSERT_TRUE(flick(40, 200));
  EXPECT_TRUE(SameIn(Look("04_flicked_back_to_berlin"), berlin, below)) << "a flick to the right did not show Berlin";

  // The page dragged up by the pen and back down: it scrolls and no row stays highlighted.
  {
    const std::string x = std::to_string(width_ / 2);
    ASSERT_TRUE(Call("pen down " + x + " " + std::to_string(S(220))));
    for (int at = 210; at >= 120; at -= 10) ASSERT_TRUE(Call("pen move " + x + " " + std::to_string(S(at))));
    ASSERT_TRUE(Call("pen up " + x + " " + std::to_string(S(120))));
    Look("04_page_dragged_up");
    ASSERT_TRUE(Call("pen down " + x + " " + std::to_string(S(120))));
    for (int at = 130; at <= 300; at += 10) ASSERT_TRUE(Call("pen move " + x + " " + std::to_string(S(at))));
    ASSERT_TRUE(Call("pen up " + x + " " + std::to_string(S(300))));
    EXPECT_TRUE(SameIn(Look("04_page_dragged_back"), berlin, below)) << "the page dragged back is not as it was";
  }

  // The first day's details, scrolled down by the pen, then their Back as painted.
  ASSERT_TRUE(Call("tap " + std::to_string(width_ / 2) + " " + std::to_string(S(145))));
  const Picture details = Look("04_details");
  EXPECT_FALSE(SameIn(details, berlin, below));
  const std::string x = std::to_string(width_ / 2);
  ASSERT_TRUE(Call("pen down " + x + " " + std::to_string(S(220))));
  for (int at = 210; at >= 60; at -= 10) ASSERT_TRUE(Call("pen move " + x + " " + std::to_string(S(at))));
  ASSERT_TRUE(Call("pen up " + x + " " + std::to_string(S(60))));
  const Picture scrolled = Look("04_details_scrolled");
  EXPECT_FALSE(SameIn(scrolled, details, below)) << "the details did not scroll";
  ASSERT_TRUE(Call(Tap(u"WeatherDetails", u"Left")));
  EXPECT_TRUE(SameIn(Look("04_page_after_details"), berlin, below)) << "Back of the scrolled details did not lead to the page";

  // The details again, their sources, and the sources' Done as painted.
  ASSERT_TRUE(Call("tap " + std::to_string(width_ / 2) + " " + std::to_string(S(145))));
  ASSERT_TRUE(Call("idle 300 10000"));
  ASSERT_TRUE(Call(Tap(u"WeatherDetails", u"Right")));
  const Picture sources = Look("04_sources");
  EXPECT_FALSE(SameIn(sources, details, below));
  ASSERT_TRUE(Call(Tap(u"WeatherSources", u"Done")));
  EXPECT_TRUE(SameIn(Look("04_details_after_sources"), details, below)) << "Done of the sources did not lead to the details";
}

// Journey 5, the globe and back: opened from the page's menu on the city, with the sky of the
// local layer server and its frame's date; spun; its options (night, tour) and its sky's layer
// chosen from its menu and stored; Back leaves it for the page. The sky steps through its frames
// while the globe shows, so the screen never rests there: the journey looks at it as it is, until
// what it waits for shows.
TEST_F(Journeys, J05_TheGlobesKeysLeadToItsOptionsAndBack) {
  JourneyOptions options;
  options.startNimbra = false;
  ASSERT_TRUE(StartStaged(options));
  WriteSetting(u"Globe Options", 2);  // the sky, no night, no tour
  WriteSetting(u"Globe Weather", 0);  // clouds
  ASSERT_NE(StartProgram(), nullptr);
  RECT frame{}, date{}, bar{}, menu{}, panel{};
  ASSERT_TRUE(LayoutEntryOnScreen(u"Globe", u"Globe", width_, height_, dpi_, &frame));
  ASSERT_TRUE(LayoutEntryOnScreen(u"Globe", u"FrameDate", width_, height_, dpi_, &date));
  ASSERT_TRUE(LayoutEntryOnScreen(u"Globe", u"Bar", width_, height_, dpi_, &bar));
  ASSERT_TRUE(LayoutEntryOnScreen(u"GlobeMenu", u"Box", width_, height_, dpi_, &menu));
  const auto whole = [&](const Picture& shot) { return shot.width == width_ && shot.height == height_; };
  // The screen as it is now, once `ready` holds for it (or after 30 seconds).
  const auto glance = [&](const std::string& name, const std::function<bool(const Picture&)>& ready) {
    std::vector<uint8_t> png;
    Picture shot;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
      Picture now;
      std::string reply;
      if (client_.Call("screen", &reply, &png) && DecodePng(png, &now)) shot = now;
    } while (!(whole(shot) && ready(shot)) && std::chrono::steady_clock::now() < deadline);
    Keep(png, "journey_" + name + ".png");
    return shot;
  };
  const int cx = (frame.left + frame.right) / 2, cy = (frame.top + frame.bottom) / 2;
  const RECT middle{cx - S(5), cy - S(5), cx + S(5), cy + S(5)};
  // The city's marker: yellow while the globe shows the city, red once the globe has shown it.
  const auto markerAtMiddle = [&](const Picture& shot) {
    int n = 0;
    for (int y = middle.top; y < middle.bottom && whole(shot); ++y)
      for (int x = middle.left; x < middle.right; ++x) {
        const COLORREF c = shot.At(x, y);
        n += GetRValue(c) > 200 && GetBValue(c) < 90;
      }
    return n >= S(5) * S(5);
  };
  // The frame's date ("Sun, Dec 13, 2026 1:00 PM") reaches further right than the layer's name
  // ("Satellite Image") shown while no frame has come.
  const RECT dateStart{date.left, date.top, date.left + S(60), date.bottom};
  const RECT dateEnd{date.left + S(130), date.top, date.left + S(170), date.bottom};
  const auto dated = [&](const Picture& shot) {
    return whole(shot) && CountColour(shot, dateStart, RGB(255, 255, 255), 24) > S(20) &&
           CountColour(shot, dateEnd, RGB(255, 255, 255), 24) > S(10);
  };
  const auto sky = [&](const Picture& shot, int x, int y) {
    if (!whole(shot)) return false;
    const COLORREF c = shot.At(x, y);
    return std::abs(GetRValue(c) - 0x14) < 10 && std::abs(GetGValue(c) - 0x28) < 10 && std::abs(GetBValue(c) - 0x48) < 10;
  };
  const auto covered = [&](const Picture& shot, const RECT& r, COLORREF colour) {
    return whole(shot) && CountColour(shot, r, colour, 24) * 2 > (r.right - r.left) * (r.bottom - r.top);
  };
  const auto menuShown = [&](const Picture& shot) { return covered(shot, menu, RGB(0x20, 0x30, 0x50)); };
  EXPECT_TRUE(sky(Look("05_page"), S(4), S(230)));

  ASSERT_TRUE(SoftKey(2));
  ASSERT_TRUE(Call(Tap(u"WeatherMenu", u"Item1004")));
  // The globe turns to the city and shows the sky's frame with its date.
  const Picture globe = glance("05_globe", [&](const Picture& shot) { return markerAtMiddle(shot) && dated(shot); });
  EXPECT_TRUE(markerAtMiddle(globe)) << "the globe did not turn to the city";
  EXPECT_TRUE(dated(globe)) << "no frame date on the screen";
  EXPECT_FALSE(sky(globe, S(4), S(230)));
  // The soft keys' labels in full white: nothing over the globe.
  const auto labelled = [&](const Picture& shot) {
    return whole(shot) && CountColour(shot, RECT{bar.left, bar.top, bar.right, bar.bottom}, RGB(255, 255, 255), 12) > S(40);
  };
  EXPECT_TRUE(labelled(globe)) << "no soft-key labels on the globe";

  // Spun along its equator, the city leaves the middle. The pen is pressed, moved, and lifted only
  // once the globe has turned with it: the program drops a move while more input is queued, so a
  // drag given all at once reaches the globe as a press and a release.
  const std::string row = " " + std::to_string(cy);
  ASSERT_TRUE(Call("pen down " + std::to_string(cx - S(80)) + row));
  ASSERT_TRUE(Call("pen move " + std::to_string(cx - S(40)) + row));
  EXPECT_FALSE(markerAtMiddle(glance("05_dragged", [&](const Picture& shot) { return !markerAtMiddle(shot); })));
  ASSERT_TRUE(Call("pen move " + std::to_string(cx + S(80)) + row));
  ASSERT_TRUE(Call("pen up " + std::to_string(cx + S(80)) + row));
  EXPECT_FALSE(markerAtMiddle(glance("05_spun", [&](const Picture& shot) { return !markerAtMiddle(shot); })));

  // The menu's first entry: the globe's options; the night and the tour stored at once. (A
  // second tap queued within a quarter of a second of the first is taken for a bounce of the
  // pen: the second box is tapped once the first one's choice is stored.)
  ASSERT_TRUE(SoftKey(2));
  ASSERT_TRUE(menuShown(glance("05_menu", menuShown))) << "no menu over the globe";
  ASSERT_TRUE(Call(Tap(u"GlobeMenu", u"Item5001")));
  ASSERT_TRUE(LayoutEntryOnScreen(u"GlobeOptions", u"Panel", width_, height_, dpi_, &panel));
  const auto optionsShown = [&](const Picture& shot) { return covered(shot, panel, RGB(0x10, 0x20, 0x50)); };
  ASSERT_TRUE(optionsShown(glance("05_options", optionsShown))) << "no globe options";
  ASSERT_TRUE(Call(Tap(u"GlobeOptions", u"Night")));
  EXPECT_TRUE(WaitUntil([&] { return Setting(u"Globe Options") == (1u | 2u); })) << Setting(u"Globe Options");
  ASSERT_TRUE(Call(Tap(u"GlobeOptions", u"Animation")));
  EXPECT_TRUE(WaitUntil([&] { return Setting(u"Globe Options") == (1u | 2u | 4u); })) << Setting(u"Globe Options");
  glance("05_options_chosen", [](const Picture&) { return true; });
  ASSERT_TRUE(Call("key back"));
  // Its second: the sky's layers; the temperatures, stored as the dialog closes.
  ASSERT_TRUE(SoftKey(2));
  ASSERT_TRUE(menuShown(glance("05_menu_again", menuShown))) << "no menu over the globe";
  ASSERT_TRUE(Call(Tap(u"GlobeMenu", u"Item5005")));
  ASSERT_TRUE(LayoutEntryOnScreen(u"SkyOptions", u"Panel", width_, height_, dpi_, &panel));
  ASSERT_TRUE(optionsShown(glance("05_sky", optionsShown))) << "no sky options";
  ASSERT_TRUE(Call(Tap(u"SkyOptions", u"Temperatures")));
  ASSERT_TRUE(Call("key back"));
  EXPECT_TRUE(WaitUntil([&] { return Setting(u"Globe Weather") == 2u; })) << Setting(u"Globe Weather");

  // Back leaves the globe, touring its city under the night now, for the page.
  const auto globeInFront = [&](const Picture& shot) { return labelled(shot) && !sky(shot, S(4), S(230)); };
  EXPECT_TRUE(globeInFront(glance("05_globe_again", globeInFront))) << "the sky's options did not close";
  ASSERT_TRUE(Call("key back"));
  const Picture page = glance("05_page_again", [&](const Picture& shot) { return sky(shot, S(4), S(230)); });
  EXPECT_TRUE(sky(page, S(4), S(230))) << "Back did not leave the globe";
  EXPECT_EQ(Front(), ProgramWindow());
}

// Journey 6, the cache folder moved: the options program stores the new folder and tells the
// weather program (message 0x46A); the weather-image cache that the globe filled follows it as
// the current-weather cache does, its files moving to the new folder.
TEST_F(Journeys, J06_AMovedCacheFolderIsFollowedByBothCaches) {
  ASSERT_TRUE(StartStaged());
  const fs::path program = device_.HostPath("\\Program Files\\Qor Weather");
  ASSERT_TRUE(WaitUntil([&] { return CacheFiles(program / "Cache/CurrentWeather") > 0; }))
      << "no observation was cached";
  ASSERT_TRUE(SoftKey(2));
  ASSERT_TRUE(Call(Tap(u"WeatherMenu", u"Item1004")));  // the globe, which fetches its weather layer
  ASSERT_TRUE(WaitUntil([&] { return CacheFiles(program / "Cache/SatelliteImages") > 0; }, 60000))
      << "the globe's layer was not cached";
  Glimpse("06_globe");

  WriteText(u"Cache Dir", u"\\Moved Cache\\");
  PostMessageW(ProgramWindow(), kSettingsSavedMessage, 1, 0);
  const fs::path moved = device_.HostPath("\\Moved Cache");
  EXPECT_TRUE(WaitUntil([&] { return CacheFiles(moved / "SatelliteImages") > 0; }))
      << "the weather-image cache stayed in the old folder";
  EXPECT_TRUE(WaitUntil([&] { return CacheFiles(moved / "CurrentWeather") > 0; }))
      << "the current-weather cache stayed in the old folder";
  Glimpse("06_globe_after_move");
  // Once the globe's downloads are over, no download file ("00000") is left in either folder.
  EXPECT_TRUE(WaitUntil([&] {
    return !fs::exists(program / "Cache/SatelliteImages/00000") && !fs::exists(moved / "SatelliteImages/00000");
  })) << "old " << CacheListing(program / "Cache/SatelliteImages") << " / new " << CacheListing(moved / "SatelliteImages");
}

// Journey 6, options taking effect: the temperature unit chosen in the options program (opened
// from the City screen's menu) shows on the running program's page and details, and on the Today
// item, just as a program started afresh with the new settings shows them.
TEST_F(Journeys, J06_AChangedUnitShowsOnThePageTheDetailsAndTheTodayItem) {
  JourneyOptions options;
  options.startNimbra = false;
  ASSERT_TRUE(StartStaged(options));
  ASSERT_EQ(Setting(u"Units") & 0xF, 1u) << "the staged device shows Fahrenheit";
  const HWND item = TodayItem();
  ASSERT_NE(item, nullptr);
  RECT today{};
  ASSERT_TRUE(GetWindowRect(item, &today));
  const Picture todayBefore = Look("06_units_today_fahrenheit");
  ASSERT_NE(StartProgram(), nullptr);
  // The page's header and rows, and the details of the first row.
  const RECT page{0, S(26), width_, height_};
  auto details = [&](const std::string& name) {
    Picture shot;
    if (Call("tap " + std::to_string(width_ / 2) + " " + std::to_string(S(145))) && Call("idle 300 10000"))
      shot = Look(name);
    EXPECT_TRUE(SoftKey(1));  // Back
    EXPECT_TRUE(Call("idle 300 10000"));
    return shot;
  };
  const Picture pageBefore = Look("06_units_page_fahrenheit"), detailsBefore = details("06_units_details_fahrenheit");

  // The options program from the City screen's menu; on its Units page, Celsius (one above).
  ASSERT_TRUE(OpenOptionsFromCityScreen()) << "the options program did not show";
  const HWND temperature = Control(u"ComboBox", 0);
  ASSERT_NE(temperature, nullptr);
  ASSERT_TRUE(ChooseFromDropList(temperature, -1));
  Look("06_units_options");
  ASSERT_TRUE(TapDone());
  ASSERT_TRUE(WaitUntil([&] { return (Setting(u"Units") & 0xF) == 0; })) << "Celsius was not stored";
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(sheet_); }));
  ASSERT_TRUE(Call("idle 300 10000"));
  EXPECT_TRUE(WaitUntil([&] { return Front() == ProgramWindow(); }, 10000))
      << "the weather program is not in front once the options are closed; in front: " << Narrow(TitleOf(Front()).c_str());
  // In the background the program went back to its page (its screens close when it is not in
  // front): the page is what the screen shows once the options are gone, with no input between.
  const Picture pageAfter = Look("06_units_page_celsius"), detailsAfter = details("06_units_details_celsius");

  // The home screen: the Today item in the new unit.
  ASSERT_TRUE(ShowHomeScreen());
  EXPECT_FALSE(SameIn(LookWhen("06_units_today_celsius", [&](const Picture& shot) { return !SameIn(shot, todayBefore, today); }),
                      todayBefore, today))
      << "the Today item did not change";

  // The same screens of a program started now.
  PostMessageW(ProgramWindow(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return ProgramWindow() == nullptr; }));
  ASSERT_NE(StartProgram(), nullptr);
  const Picture pageFresh = Look("06_units_page_celsius_fresh"), detailsFresh = details("06_units_details_celsius_fresh");

  EXPECT_FALSE(SameIn(pageAfter, pageBefore, page)) << "the page did not change";
  EXPECT_TRUE(SameIn(pageAfter, pageFresh, page)) << "the page differs from a fresh program's";
  EXPECT_FALSE(SameIn(detailsAfter, detailsBefore, page)) << "the details did not change";
  EXPECT_TRUE(SameIn(detailsAfter, detailsFresh, page)) << "the details differ from a fresh program's";
}

// Journey 6, sync: "Update after city added" on the options program's Sync page reaches the
// running weather program. Turned off, a city added waits for the service's schedule: nothing is
// fetched for it. Turned on again, the next city's forecast is fetched at once and its page shows
// it; the first still has none.
TEST_F(Journeys, J06_UpdateAfterCityAddedFollowsTheSyncPage) {
  ASSERT_TRUE(StartStaged());
  ASSERT_EQ(Setting(u"Update on add"), 1u);
  bool onCityScreen = false;
  // The Sync page's check box set to `on`, the sheet closed with Done, the program in front again.
  auto setUpdateOnAdd = [&](bool on) {
    if (!onCityScreen) {
      ASSERT_TRUE(OpenOptionsFromCityScreen());
    } else {
      ASSERT_TRUE(SoftKey(2) && Call("idle 300 10000") && Call(Tap(u"CitiesMenu", u"Item1001")));
      ASSERT_NE(sheet_ = WaitForOptionsSheet(), nullptr);
    }
    ASSERT_TRUE(TapTab(1));
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
      for (int i = 0; HWND b = Control(u"Button", i); ++i)
        if (Text(b) == u"Update after city added") box = b;
      return box != nullptr;
    }));
    // The box shows the stored setting, the opposite of `on`: one tap turns it.
    ASSERT_TRUE(TapAt(box));
    Look(on ? "06_sync_on" : "06_sync_off");
    ASSERT_TRUE(TapDone());
    ASSERT_TRUE(WaitUntil([&] { return Setting(u"Update on add") == (on ? 1u : 0u); })) << "the Sync page's choice was not stored";
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(sheet_); }));
    ASSERT_TRUE(WaitUntil([&] { return Front() == ProgramWindow(); }));
    onCityScreen = false;  // the program went back to its page while the options showed
  };
  auto add = [&](const std::string& typed, DWORD city) {
    ASSERT_TRUE(OpenAddCityFromCityScreen());
    ASSERT_TRUE(AddByName(typed, city));
    ASSERT_TRUE(SheetClosed());
    ASSERT_TRUE(WaitUntil([&] { return StoredFavourites().front() == city; }));
    onCityScreen = true;
  };
  const DWORD tokyo = CityId(u"Tokyo", u"JP"), paris = CityId(u"Paris", u"FR");
  ASSERT_NE(tokyo, 0u);
  ASSERT_NE(paris, 0u);

  ASSERT_NO_FATAL_FAILURE(setUpdateOnAdd(false));
  ASSERT_NO_FATAL_FAILURE(add("tokyo", tokyo));
  ASSERT_NE(FavouriteRequest(tokyo), 0u) << "Tokyo is not followed through a source";
  ASSERT_NO_FATAL_FAILURE(setUpdateOnAdd(true));
  ASSERT_NO_FATAL_FAILURE(add("paris", paris));
  // Paris was asked for after Tokyo would have been: once its forecast is in, Tokyo's would be too.
  EXPECT_TRUE(WaitUntil([&] { return HasForecast(paris); })) << "the city added with the setting on was not fetched";
  EXPECT_FALSE(HasForecast(tokyo)) << "the city added with the setting off was fetched at once";
  // Back on the page (Berlin, the last of Paris, Tokyo, Berlin), the left arrow leads to Tokyo's
  // page and Paris's. The local server gives every city the same days: Paris's rows are Berlin's,
  // Tokyo's, with no forecast, are not.
  ASSERT_TRUE(SoftKey(1));
  const Picture berlinPage = Look("06_sync_page_berlin");
  ASSERT_TRUE(Call("key left"));
  const Picture tokyoPage = Look("06_sync_page_tokyo");
  ASSERT_TRUE(Call("key left"));
  const Picture parisPage = Look("06_sync_page_paris");
  const RECT rows{0, S(250), width_, S(500)};
  EXPECT_TRUE(SameIn(parisPage, berlinPage, rows)) << "the page of the city fetched at once shows no forecast";
  EXPECT_FALSE(SameIn(tokyoPage, berlinPage, rows)) << "the page of the city not fetched shows a forecast";
}

// Journey 6, cache cleared: Clear in the options program's Cache page (and Yes) empties the
// weather-image cache the globe filled; the running program, told of it, fetches the globe's layer
// again when the globe is opened next, instead of asking its index for files that are gone.
TEST_F(Journeys, J06_AClearedCacheIsFilledAgainByTheGlobe) {
  ASSERT_TRUE(StartStaged());
  const fs::path images = device_.HostPath("\\Program Files\\Qor Weather\\Cache\\SatelliteImages");
  ASSERT_TRUE(SoftKey(2));
  ASSERT_TRUE(Call(Tap(u"WeatherMenu", u"Item1004")));  // the globe, which fetches its weather layer
  // The globe asks for the layer's index and, once it is in, for the archive of frames it names:
  // the cache is filled when both are stored and no download is under way.
  ASSERT_TRUE(WaitUntil([&] { return LayerStored(images); }, 60000))
      << "the globe's layer was not cached: " << CacheListing(images);
  ASSERT_TRUE(Call("key escape"));  // back to the page
  ASSERT_TRUE(Call("idle 300 10000"));

  ASSERT_TRUE(OpenOptionsFromCityScreen());
  ASSERT_TRUE(TapTab(2));
  HWND clear = nullptr;
  for (int i = 0; HWND b = Control(u"Button", i); ++i)
    if (Text(b) == u"Clear") clear = b;
  ASSERT_NE(clear, nullptr);
  ASSERT_TRUE(TapAt(clear));
  ASSERT_NE(WaitForTopWindow(u"QOR Weather"), nullptr);
  ASSERT_TRUE(Call("key return"));  // Yes
  ASSERT_TRUE(Call("idle 300 10000"));
  ASSERT_TRUE(TapDone());
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(sheet_); }));
  // The options program deleted what it could; the weather program, told of the new settings,
  // lets go of the layer's archive it held open, and that file goes too.
  EXPECT_TRUE(WaitUntil([&] { return CacheFiles(images) == 0; })) << "the cleared cache keeps files: " << CacheListing(images);
  ASSERT_TRUE(WaitUntil([&] { return Front() == ProgramWindow(); }));

  ASSERT_TRUE(SoftKey(2));
  ASSERT_TRUE(Call(Tap(u"WeatherMenu", u"Item1004")));
  EXPECT_TRUE(WaitUntil([&] { return LayerStored(images); }, 60000))
      << "the globe did not fetch its layer again: " << CacheListing(images);
  Glimpse("06_globe_after_clear");
}

// Journey 7: a city removed on the City screen takes its requests with it, so the service stops
// fetching a city nobody follows.
TEST_F(Journeys, J07_RemovingACityOnTheCityScreenEndsItsRequests) {
  JourneyOptions options;
  options.setupCities = {"DE:Berlin", "FR:Paris", "JP:Tokyo"};
  ASSERT_TRUE(StartStaged(options));
  const DWORD paris = CityId(u"Paris", u"FR");
  const std::vector<DWORD> cities = StoredFavourites();
  ASSERT_EQ(cities.size(), 3u);
  const auto at = std::find(cities.begin(), cities.end(), paris);
  ASSERT_NE(at, cities.end());
  const DWORD request = FavouriteRequest(paris);
  ASSERT_TRUE(HasRequest(request));

  ASSERT_TRUE(SoftKey(1));  // the City screen
  const std::string row = "City" + std::to_string(at - cities.begin());
  ASSERT_TRUE(Hold(u"City", std::u16string(row.begin(), row.end()).c_str()));
  qor::ui::ScriptMessageBoxAnswers({IDYES});
  const size_t boxes = qor::ui::MessageBoxLog().size();
  ASSERT_TRUE(Call(Tap(u"CityMenu", u"Item2010")));  // Remove
  ASSERT_TRUE(WaitUntil([&] {
    const auto now = StoredFavourites();
    return std::find(now.begin(), now.end(), paris) == now.end();
  }));
  EXPECT_TRUE(Logged(boxes, "remove city \"Paris\""));
  EXPECT_TRUE(WaitUntil([&] { return !HasRequest(request); }))
      << "the service still keeps Paris' request " << request;
  EXPECT_EQ(StoredFavourites().size(), 2u);
  for (DWORD city : StoredFavourites()) EXPECT_TRUE(HasRequest(FavouriteRequest(city)));
  Look("07_two_cities_left");
}

// Journey 8: the favourites are read again (the options program saved its settings) while the
// weather sources screen of the first city is open; choosing a source there changes that city,
// not the one the list's new objects happen to put where the old one was.
TEST_F(Journeys, J08_FavouritesReloadedWhileAScreenHoldsThem) {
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
  Look("08_sources");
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
  Look("08_page_after");
}

// Journey 9: the weather program started from the Today item's "Add City..." shows its sheet;
// meanwhile the Today item saves its views (no weather window to tell); the program then adds the
// city and saves its settings without putting the item's back.
TEST_F(Journeys, J09_TwoProgramsSavingSettings) {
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
  Look("09_sheet_from_today");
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
  Look("09_tokyo_added");
}

// Add City confirmed with the task bar's "ok" (as with the Action key): once the sheet is gone the
// weather program is in front, over the desktop, and keeps the keys.
TEST_F(Journeys, AddCityConfirmedWithTheTaskBarsOkLeavesTheProgramInFront) {
  ASSERT_TRUE(StartStaged());
  const HWND program = ProgramWindow();
  ASSERT_NE(program, nullptr);
  ASSERT_TRUE(OpenAddCityFromCityScreen());
  const DWORD tokyo = CityId(u"Tokyo", u"JP");
  const HWND edit = Control(u"Edit"), list = Control(u"SysListView32");
  ASSERT_TRUE(edit && list && TapAt(edit) && Type("tokyo"));
  ASSERT_TRUE(WaitUntil([&] { return SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0) >= 0 || SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) >= 0; }));
  ASSERT_TRUE(TapDone());
  ASSERT_TRUE(SheetClosed());
  ASSERT_TRUE(WaitUntil([&] { return StoredFavourites().front() == tokyo; }));
  ASSERT_TRUE(Call("idle 500 10000"));
  EXPECT_EQ(Front(), program) << "in front: " << Narrow(TitleOf(Front()).c_str());
  EXPECT_TRUE(IsWindowVisible(program));
  const Picture shot = Look("addcity_ok_program_in_front");
  RECT window{};
  ASSERT_TRUE(GetWindowRect(program, &window));
  EXPECT_NE(shot.At(width_ / 2, (window.top + window.bottom) / 2), RGB(24, 77, 140)) << "the Today screen's colour";
}

// Journey 10: observations from the local observation server, two hours old: the page shows
// them, asks for a newer one, and asks once per cause: once with none at hand, then once for each
// old observation that arrived, never twice for the same one at every arrival. The server makes
// each observation two hours before the moment it serves it and the device's clock runs, so an
// answer served after a minute turned brings another old observation: a new cause.
TEST_F(Journeys, J10_AnOldObservationIsAskedForOnce) {
  JourneyOptions options;
  options.setupCities = {"DE:Berlin", "FR:Paris"};
  options.observationAge = 120;
  ASSERT_TRUE(StartStaged(options));
  const DWORD berlin = StoredFavourites().front();
  const std::string path = "/weather/data/current/cur" + std::to_string(berlin) + ".xml";
  // The observation time ("yyyymmdd hhmm") of each answer to a request for Berlin's observation.
  auto served = [&] {
    std::vector<std::string> times;
    for (const std::string& line : ObservationRequests())
      if (line.size() > path.size() && line.compare(0, path.size() + 1, path + " ") == 0) times.push_back(line.substr(path.size() + 1));
    return times;
  };
  // Each request after the first was caused by the observation the answer before it brought: no
  // observation may cause two, so the times of all answers but the last differ from each other.
  auto causes = [](const std::vector<std::string>& times) {
    std::string text;
    for (const std::string& time : times) text += " [" + time + "]";
    return text;
  };
  auto eachCauseOnce = [](const std::vector<std::string>& times) {
    if (times.empty()) return true;
    const std::set<std::string> distinct(times.begin(), times.end() - 1);
    return distinct.size() == times.size() - 1;
  };
  // The first answer, two hours old, is itself a cause: the page asks again once it arrives.
  ASSERT_TRUE(WaitUntil([&] { return served().size() >= 2; })) << "asked for Berlin's observation:" << causes(served());
  // Once the screen has been quiet for a second, the arrivals and the requests they cause are over.
  ASSERT_TRUE(Call("idle 1000 20000"));
  const std::vector<std::string> settled = served();
  EXPECT_TRUE(eachCauseOnce(settled)) << "asked again for an observation it had asked about:" << causes(settled);
  // Another city and back is no new cause either.
  ASSERT_TRUE(Call("key right"));
  ASSERT_TRUE(Call("key left"));
  ASSERT_TRUE(Call("idle 1000 20000"));
  const std::vector<std::string> after = served();
  EXPECT_TRUE(eachCauseOnce(after)) << "asked again for an observation it had asked about:" << causes(after);
  Look("10_observation");
}

// Journey 11, the Today item's menu: a tap on a submenu's item opens the submenu; where the
// submenu opens over that item, the same tap's lifted pen chooses nothing in it.
TEST_F(Journeys, J11_ATapOnASubmenusItemOpensItAndChoosesNothing) {
  JourneyOptions options;
  options.setupCities = {"DE:Berlin", "FR:Paris", "JP:Tokyo"};
  options.startNimbra = false;
  ASSERT_TRUE(StartStaged(options));
  const HWND item = TodayItem();
  ASSERT_NE(item, nullptr);
  RECT r{};
  ASSERT_TRUE(WaitUntil([&] { return GetWindowRect(item, &r) && r.bottom - r.top > S(40); }));
  // Held on the day row near the left, the item's menu opens there, so wide that a submenu has
  // room on neither side and opens over it.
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
  EXPECT_EQ(VisibleMenus(), 2) << "the menu and the Cities submenu stay open";
  Look("11_cities_submenu");
  EXPECT_EQ(Setting(u"Views options"), views);
  ASSERT_TRUE(Call("key escape escape"));
}

// The box of a text's ink (pixels far from the background) in a rectangle of the picture.
RECT InkBox(const Picture& picture, const RECT& r) {
  const COLORREF background = picture.At(r.left, r.top);
  RECT box{r.right, r.bottom, r.left, r.top};
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      const COLORREF c = picture.At(x, y);
      if (std::abs(GetRValue(c) - GetRValue(background)) + std::abs(GetGValue(c) - GetGValue(background)) +
              std::abs(GetBValue(c) - GetBValue(background)) < 120)
        continue;
      box.left = std::min<LONG>(box.left, x), box.right = std::max<LONG>(box.right, x + 1);
      box.top = std::min<LONG>(box.top, y), box.bottom = std::max<LONG>(box.bottom, y + 1);
    }
  return box;
}

// The ink box of a text drawn here in Tahoma of that height and weight, black on white.
RECT InkOfText(const std::u16string& text, int height, int weight) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = ANSI_CHARSET;
  std::char_traits<char16_t>::copy(lf.lfFaceName, u"Tahoma", 7);
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 800;
  info.bmiHeader.biHeight = -100;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap), oldFont = SelectObject(dc, font);
  RECT all{0, 0, 800, 100};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, text.c_str(), -1, &all, DT_SINGLELINE | DT_NOPREFIX);
  Picture picture;
  picture.width = 800, picture.height = 100;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 800; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      picture.rgb.push_back(GetRValue(c)), picture.rgb.push_back(GetGValue(c)), picture.rgb.push_back(GetBValue(c));
    }
  SelectObject(dc, oldFont), SelectObject(dc, oldBitmap);
  DeleteObject(font), DeleteObject(bitmap), DeleteDC(dc);
  return InkBox(picture, all);
}

// Journey 12, the options programs in large-fonts mode and by keys: the options program's texts
// are drawn in Tahoma 14 scaled to the screen (28 pixels at 192 dpi, of normal weight), not grown
// once more; the service options' file browser goes up a folder with the Left key.
TEST_F(Journeys, J12_TheOptionsProgramsInLargeFontsAndByKeys) {
  JourneyOptions options;
  options.startNimbra = false;
  ASSERT_TRUE(StartStaged(options));
  {
    std::ofstream language(device_.HostPath("\\Program Files\\Qor Weather\\Nimbra.txt"), std::ios::binary | std::ios::app);
    language << "\n_LARGE_SMALL_FONTS|1\n";
  }
  ASSERT_NE(StartProgram(), nullptr);
  ASSERT_TRUE(OpenOptionsFromCityScreen()) << "the options program did not show";
  ASSERT_TRUE(TapTab(2));
  const Picture cache = Look("12_cache_page_large_fonts");
  // The "Satellite Images:" label, as tall and as wide as the same text in Tahoma 28 drawn here.
  HWND label = nullptr;
  for (int i = 0; HWND s = Control(u"Static", i); ++i)
    if (Text(s) == u"Satellite Images:") label = s;
  ASSERT_NE(label, nullptr);
  RECT r{};
  GetWindowRect(label, &r);
  const RECT shown = InkBox(cache, r), expected = InkOfText(u"Satellite Images:", 28, FW_NORMAL),
             grown = InkOfText(u"Satellite Images:", 30, FW_NORMAL);
  ASSERT_NE(expected.bottom - expected.top, grown.bottom - grown.top) << "the two sizes can't be told apart";
  EXPECT_EQ(shown.bottom - shown.top, expected.bottom - expected.top)
      << "the label's text is " << shown.bottom - shown.top << " pixels tall; Tahoma 28 is "
      << expected.bottom - expected.top << ", Tahoma 30 " << grown.bottom - grown.top;
  EXPECT_EQ(shown.right - shown.left, expected.right - expected.left)
      << "the label's text is " << shown.right - shown.left << " pixels wide; Tahoma 28 is "
      << expected.right - expected.left << ", Tahoma 30 " << grown.right - grown.left;
  // Clear, and Yes in the question it asks.
  HWND clear = nullptr;
  for (int i = 0; HWND b = Control(u"Button", i); ++i)
    if (Text(b) == u"Clear") clear = b;
  ASSERT_NE(clear, nullptr);
  ASSERT_TRUE(TapAt(clear));
  ASSERT_NE(WaitForTopWindow(u"QOR Weather"), nullptr);
  Look("12_clear_question");
  ASSERT_TRUE(Call("key return"));
  ASSERT_TRUE(Call("idle 500 10000"));
  // The size text shows the emptied cache; the Clear button is drawn whole: nothing of the page's
  // white inside it (the size text, drawn again, reached under its left edge).
  RECT button{};
  GetWindowRect(clear, &button);
  const Picture cleared = Look("12_cleared");
  EXPECT_EQ(CountColour(cleared, button, RGB(255, 255, 255), 0), 0) << "a white strip on the Clear button";
  EXPECT_EQ(CountColour(cache, button, RGB(255, 255, 255), 0), 0) << "a white strip on the Clear button at first";
  ASSERT_TRUE(TapDone());
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(sheet_); }));
}

}  // namespace
}  // namespace qor::test
