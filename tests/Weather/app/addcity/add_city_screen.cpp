#include "add_city_screen.h"

#include "binding/weather_globals.h"
#include "cities/favorites_list.h"
#include "citydb/cities_db_schema.h"
#include "test_paths.h"
#include "wait_until.h"

#include <win/list_view.h>
#include <win/property_sheet.h>
#include <win/registry.h>
#include <win/system_info.h>
#include <win/text.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace qor::test {
namespace {

std::string At(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

// The vertical middle of a list view's row `index` rows below its top row, in client points,
// whatever the row height: only how many whole rows fit (`perPage`) in the client height is
// known, so the height lies between height / (perPage + 1) and height / perPage, and the point
// is the middle of where the row lies for every height in that range.
int RowMiddle(int clientHeight, int perPage, int index) {
  const double latestTop = static_cast<double>(index) * clientHeight / perPage;
  const double earliestBottom = static_cast<double>(index + 1) * clientHeight / (perPage + 1);
  return static_cast<int>((latestTop + earliestBottom) / 2);
}

// The screen keeps 16 bits a pixel: a colour comes back a few steps off.
bool Near(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= 8 && std::abs(GetGValue(a) - GetGValue(b)) <= 8 &&
         std::abs(GetBValue(a) - GetBValue(b)) <= 8;
}

// Whether a soft-key bar made for `front` (owned by it or by one of its children, or its own
// child) is in sight: the soft keys press its buttons.
bool SoftKeyBarShownFor(HWND front) {
  if (!front) return false;
  for (HWND child = GetWindow(front, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    WCHAR name[32] = {};
    GetClassNameW(child, name, 32);
    if (_wcsicmp(name, u"menu_worker") == 0 && IsWindowVisible(child)) return true;
  }
  struct Search {
    HWND front;
    bool found;
  } search{front, false};
  EnumWindows(
      [](HWND window, LPARAM parameter) -> BOOL {
        auto* s = reinterpret_cast<Search*>(parameter);
        WCHAR name[32] = {};
        GetClassNameW(window, name, 32);
        if (_wcsicmp(name, u"menu_worker") != 0 || !IsWindowVisible(window)) return TRUE;
        HWND owner = GetWindow(window, GW_OWNER);
        for (int depth = 0; owner && (GetWindowLongW(owner, GWL_STYLE) & WS_CHILD) && depth < 16; ++depth)
          owner = GetParent(owner);
        s->found = owner == s->front;
        return s->found ? FALSE : TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

int AddCityScreen::ListRowHeight(HWND list) {
  SendMessageW(list, LVM_SCROLL, 0, -1000000);
  int height = 1;
  while (height < 200) {
    SendMessageW(list, LVM_SCROLL, 0, height);
    if (SendMessageW(list, LVM_GETTOPINDEX, 0, 0) > 0) break;
    ++height;
  }
  SendMessageW(list, LVM_SCROLL, 0, -1000000);
  return height < 200 ? height : 0;
}

void AddCityScreen::TearDown() {
  database_.Close();
  NimbraDevice::TearDown();
}

bool AddCityScreen::PrepareDevice(int width, int height, int dpi, bool withDatabase) {
  UseScreen(width, height, dpi);
  width_ = width, height_ = height, dpi_ = dpi;
  if (!StartDevice()) return false;
  // The national weather service's plug-in, which the program chooses for cities in the US.
  std::filesystem::copy_file(BuildOutput("Drisken.dll"), device_.HostPath("\\Windows\\Drisken.dll"));
  if (!service_->AddSource(u"US National Weather Service", u"\\Windows\\Drisken.dll")) return false;
  if (withDatabase) return database_.OpenFile(u"\\Program Files\\Qor Weather\\data\\Weather.db");
  std::filesystem::remove(device_.HostPath("\\Program Files\\Qor Weather\\data\\Weather.db"));
  return true;
}

HWND AddCityScreen::StartSheet(int width, int height, int dpi, bool withDatabase) {
  if (!PrepareDevice(width, height, dpi, withDatabase)) return nullptr;
  if (beforeStart_) beforeStart_();
  nimbra_ = StartNimbra("AddCity");
  if (!nimbra_) return nullptr;
  return sheet_ = WaitForTopWindow(u"Add City");
}

bool AddCityScreen::SetGpsFixNearBergen() { return SetGpsFix(u"60.39", u"5.32"); }

bool AddCityScreen::SetGpsFix(const char16_t* latitude, const char16_t* longitude) {
  HKEY gps = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\System\\Platform\\GPS", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &gps, nullptr) !=
      ERROR_SUCCESS)
    return false;
  const DWORD fix = 1;
  RegSetValueExW(gps, u"Gpsd", 0, REG_SZ, reinterpret_cast<const BYTE*>(u""), 2);
  RegSetValueExW(gps, u"Fix", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&fix), 4);
  const auto bytes = [](const char16_t* text) { return static_cast<DWORD>((std::char_traits<char16_t>::length(text) + 1) * 2); };
  RegSetValueExW(gps, u"Latitude", 0, REG_SZ, reinterpret_cast<const BYTE*>(latitude), bytes(latitude));
  RegSetValueExW(gps, u"Longitude", 0, REG_SZ, reinterpret_cast<const BYTE*>(longitude), bytes(longitude));
  RegCloseKey(gps);
  return true;
}

HWND AddCityScreen::WaitForTopWindow(LPCWSTR title) {
  HWND window = nullptr;
  // Shown and in front, so that keys and soft keys reach it.
  if (!WaitUntil([&] {
        return (window = FindWindowW(nullptr, title)) != nullptr && IsWindowVisible(window) &&
               GetForegroundWindow() == window;
      }, 30s))
    return nullptr;
  Call("idle 300 10000");  // its first page made
  return window;
}

bool AddCityScreen::WaitGone(LPCWSTR title) {
  return WaitUntil([&] { return !FindWindowW(nullptr, title); }) && Call("idle 200 10000");
}

HWND AddCityScreen::ChildOf(HWND parent, const char16_t* className, int nth) {
  std::vector<std::pair<RECT, HWND>> found;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    WCHAR name[64] = {};
    GetClassNameW(child, name, 64);
    RECT r{};
    GetWindowRect(child, &r);
    if (_wcsicmp(name, className) == 0) found.emplace_back(r, child);
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.first.top != b.first.top ? a.first.top < b.first.top : a.first.left < b.first.left;
  });
  return nth >= 0 && nth < static_cast<int>(found.size()) ? found[nth].second : nullptr;
}

HWND AddCityScreen::Control(const char16_t* className, int nth) const {
  return ChildOf(PropSheet_GetCurrentPageHwnd(sheet_), className, nth);
}

bool AddCityScreen::TapAt(HWND window, int dx, int dy) {
  RECT r{};
  if (!GetWindowRect(window, &r)) return false;
  const int x = dx < 0 ? (r.left + r.right) / 2 : r.left + dx, y = dy < 0 ? (r.top + r.bottom) / 2 : r.top + dy;
  return Call("tap " + At(x, y)) && Call("idle 200 10000");
}

bool AddCityScreen::TapTab(int index) {
  // The tabs are as wide as their texts: their side lines, dark down the whole tab row, show
  // where each one is.
  const HWND tabs = ChildOf(sheet_, u"SysTabControl32");
  RECT r{};
  std::vector<uint8_t> png;
  Picture shot;
  if (!GetWindowRect(tabs, &r) || !Call("screen", nullptr, &png) || !DecodePng(png, &shot)) return false;
  std::vector<int> edges;
  int lastLine = -100;
  for (int x = r.left; x < r.right && x < shot.width; ++x) {
    bool line = true;
    for (int y = r.top + S(3); y < r.bottom - S(4) && line; ++y) {
      const COLORREF c = shot.At(x, y);
      line = GetRValue(c) < 80 && GetGValue(c) < 80 && GetBValue(c) < 80;
    }
    if (!line) continue;
    if (x - lastLine > S(3)) edges.push_back(x);
    lastLine = x;
  }
  if (index + 1 >= static_cast<int>(edges.size())) {
    Keep(png, "add_city_tabs_failed.png");
    ADD_FAILURE() << "no tab " << index << " in the tab row: see pictures/add_city_tabs_failed.png";
    return false;
  }
  return TapAt(tabs, (edges[index] + edges[index + 1]) / 2 - r.left, (r.bottom - r.top) / 2);
}

bool AddCityScreen::TapRow(HWND list, int row) {
  const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  if (row < 0 || row >= count) return false;
  RECT window{}, client{};
  GetWindowRect(list, &window);
  GetClientRect(list, &client);
  const int perPage = std::max<int>(1, static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0)));
  // The arrows of the list's scroll bar, at the right inside its border: one row a tap.
  const int border = (window.right - window.left - client.right) - GetSystemMetrics(SM_CXVSCROLL);
  const int arrow = GetSystemMetrics(SM_CXVSCROLL);
  const int arrowX = window.right - border / 2 - arrow / 2;
  for (int taps = 0; taps < count + 2; ++taps) {
    const int top = static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
    const bool lastPage = top + perPage >= count;
    if (row >= top && (row == top || (lastPage && row < top + perPage))) break;
    const int y = row < top ? window.top + border / 2 + arrow / 2 : window.bottom - border / 2 - arrow / 2;
    if (!Call("tap " + At(arrowX, y)) || !Call("idle 100 10000")) return false;
  }
  const int top = static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
  if (row < top || row >= top + perPage) {
    ADD_FAILURE() << "row " << row << " did not scroll into view (top row " << top << ")";
    return false;
  }
  POINT at{client.right / 3, RowMiddle(client.bottom, perPage, row - top)};
  ClientToScreen(list, &at);
  return Call("tap " + At(at.x, at.y));
}

bool AddCityScreen::HoldRow(HWND list, int row) {
  RECT client{};
  GetClientRect(list, &client);
  const int top = static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0));
  const int perPage = std::max<int>(1, static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0)));
  if (row < top || row >= top + perPage) return false;
  POINT at{client.right / 3, RowMiddle(client.bottom, perPage, row - top)};
  ClientToScreen(list, &at);
  if (!Call("pen down " + At(at.x, at.y))) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  return Call("pen up " + At(at.x, at.y)) && Call("idle 200 10000");
}

bool AddCityScreen::ChooseFromDropList(HWND combo, int steps) {
  // The combo box's window takes its list's room too: the field is at its top.
  if (!TapAt(combo, -1, S(8))) return false;
  HWND dropped = nullptr;
  if (!WaitUntil([&] { return (dropped = FindWindowW(WC_LISTBOX, nullptr)) != nullptr && IsWindowVisible(dropped); }))
    return false;
  // The entry selected in the field shows highlighted in the opened list: its band gives the
  // height of an entry and where the others are.
  std::vector<uint8_t> png;
  Picture shot;
  if (!Call("idle 150 10000") || !Call("screen", nullptr, &png) || !DecodePng(png, &shot)) return false;
  RECT r{};
  GetWindowRect(dropped, &r);
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  const int x = r.left + S(2);  // inside a row, left of its text (a long list has its scroll bar at the right)
  int bandTop = -1, bandBottom = -1;
  for (int y = r.top; y < r.bottom && y < shot.height; ++y) {
    if (!Near(shot.At(x, y), highlight)) continue;
    if (bandTop < 0) bandTop = y;
    bandBottom = y + 1;
  }
  if (bandTop < 0) {
    Keep(png, "add_city_drop_list_failed.png");
    ADD_FAILURE() << "no highlighted entry in the opened list: see pictures/add_city_drop_list_failed.png ";
    Call("key escape");
    return false;
  }
  const int height = bandBottom - bandTop;
  const int y = bandTop + steps * height + height / 2;
  if (y < r.top || y >= r.bottom) {
    Call("key escape");
    return false;
  }
  return Call("tap " + At((r.left + r.right) / 2, y)) && Call("idle 200 10000");
}

bool AddCityScreen::Type(const std::string& text) {
  std::string keys = "key";
  for (char c : text) keys += c == ' ' ? std::string(" space") : " " + std::string(1, c);
  return Call(keys) && Call("idle 200 10000");
}

bool AddCityScreen::SoftKeyBarInFront() {
  return WaitUntil([] { return SoftKeyBarShownFor(GetForegroundWindow()); }, 30s);
}

bool AddCityScreen::SoftKey(int key) {
  WaitUntil([] { return GetForegroundWindow() != nullptr; });
  const std::string name = "softkey" + std::to_string(key);
  if (!Call("keydown " + name)) return false;
  // The bar acts on the press: a key that closes the window may find no window for its release.
  std::string reply;
  client_.Call("keyup " + name, &reply, nullptr);
  return true;
}

bool AddCityScreen::TapDone() {
  return Call("tap " + At(width_ - S(20), S(13))) && Call("idle 200 10000");
}

std::u16string AddCityScreen::Text(HWND window) {
  WCHAR text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

std::vector<DWORD> AddCityScreen::Favourites() {
  // A favourite is read with its sources, so the service library must be loaded; an earlier
  // test of this process (FollowCity) may have unloaded it, and a list read without it is empty.
  if (GetWeatherGlobals().Load() != S_OK) {
    ADD_FAILURE() << "the service library does not load";
    return {};
  }
  std::vector<DWORD> ids;
  {
    CFavoritesList list;
    list.Load();
    for (int i = 0; i < list.GetCount(); ++i) ids.push_back(list.GetAt(i)->id);
  }
  GetWeatherGlobals().Unload();
  return ids;
}

DWORD AddCityScreen::CityId(LPCWSTR name, LPCWSTR shortCountry) const {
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

int AddCityScreen::RowAmongNamesTyped(LPCWSTR typed, DWORD city) const {
  const FDB_SEARCH_KEY key{FDB_MATCH_PREFIX, CITYDB_COL_CITY_NAME_TEXT, typed};
  DWORD first = 0;
  const DWORD count = database_.FastDbSearch(CITYDB_CITY_NAMES_BY_TEXT, &key, 1, &first);
  return PositionIn(CITYDB_CITY_NAMES_BY_TEXT, CITY_NAME_CITY, city, first, count);
}

int AddCityScreen::PositionIn(DWORD index, DWORD idOffset, DWORD id, DWORD first, DWORD count) const {
  const DWORD end = std::min(database_.FastDbGetCount(index), count == ~0u ? ~0u : first + count);
  for (DWORD i = first; i < end; ++i)
    if (FdbRecordDword(database_.FastDbGetRecord(index, i), idOffset) == id) return static_cast<int>(i - first);
  return -1;
}

int AddCityScreen::DarkPixels(const Picture& shot, int left, int top, int right, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const COLORREF c = shot.At(x, y);
      count += GetRValue(c) < 90 && GetGValue(c) < 90 && GetBValue(c) < 90;
    }
  return count;
}

Picture AddCityScreen::ExpectShot(const std::string& name, uint64_t pinned) {
  std::vector<uint8_t> png;
  Picture shot;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  do {
    if (!Call("idle 300 10000") || !Call("screen", nullptr, &png) || !DecodePng(png, &shot)) break;
  } while (shot.Hash() != pinned && std::chrono::steady_clock::now() < deadline);
  Keep(png, name + ".png");
  EXPECT_EQ(shot.Hash(), pinned) << "picture changed: see pictures/" << name << ".png";
  return shot;
}

}  // namespace qor::test
