/*
 * Builds the higher-level steps that journeys use on the device: taps on layout entries, pen
 * holds, menus chosen by key, typing a city name and tapping its row, and opening the program's
 * sheets from the city screen. Each step sends commands through Call, then waits for the visible
 * result (a window, a list count or the foreground) before returning. That lets callers chain
 * steps without sleeping in between. The registry readers return 0 or an empty string when a key
 * is missing. The screenshot and log checks look at what has already happened and do not drive the
 * device.
 */
#include "journey_steps.h"

#include "citydb/cities_db_schema.h"
#include "layout_entries.h"

#include <win/list_view.h>
#include <win/message_box.h>
#include <win/property_sheet.h>
#include <win/registry.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace qor::test {
namespace {

constexpr char16_t kSourcesKey[] = u"Software\\Qor Software House\\Shared\\Components\\Ambrel\\Sources";
constexpr char16_t kCitiesKey[] = u"Software\\Qor Software House\\QOR Weather\\Cities";

// "#32768" is the system class for popup menus, so this counts only menus that are currently
// visible. It returns TRUE so that every top-level window is seen.
BOOL CALLBACK CountMenu(HWND window, LPARAM count) {
  WCHAR name[16] = {};
  GetClassNameW(window, name, 16);
  if (std::u16string(name) == u"#32768" && IsWindowVisible(window)) ++*reinterpret_cast<int*>(count);
  return TRUE;
}

}  // namespace

int JourneySteps::VisibleMenus() {
  int count = 0;
  EnumWindows(CountMenu, reinterpret_cast<LPARAM>(&count));
  return count;
}

// Returns the command text for Call. Nothing is sent to the device here.
std::string JourneySteps::Tap(const char16_t* document, const char16_t* entry) const {
  return TapEntry(document, entry, width_, height_, dpi_);
}

bool JourneySteps::Hold(const char16_t* document, const char16_t* entry) {
  RECT r{};
  if (!LayoutEntryOnScreen(document, entry, width_, height_, dpi_, &r)) {
    ADD_FAILURE() << "no entry " << Narrow(entry);
    return false;
  }
  // The hold lands at the centre of the layout entry's rectangle on screen.
  return HoldAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

bool JourneySteps::HoldAt(int x, int y) {
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  if (!Call("pen down " + at)) return false;
  // The pen stays down for 1.2 s of wall-clock time before it is lifted, and the step waits for
  // idle afterwards.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // the gesture is a held pen
  return Call("pen up " + at) && Call("idle 200 10000");
}

std::string JourneySteps::Narrow(const char16_t* text) {
  std::string out;
  // Each char16_t is cut down to one byte, so only ASCII text comes out right. A null pointer
  // gives an empty string.
  for (; text && *text; ++text) out += static_cast<char>(*text);
  return out;
}

bool JourneySteps::ChooseFromItemMenu(HWND item, const std::string& keys) {
  RECT r{};
  if (!GetWindowRect(item, &r)) return false;
  // The pen is pressed near the bottom left of the item, S(40) in from the left and S(20) up from
  // the bottom. It stays down until a visible popup menu appears, then the keys are sent to choose
  // an entry.
  const std::string held = std::to_string(r.left + S(40)) + " " + std::to_string(r.bottom - S(20));
  HWND menu = nullptr;
  if (!Call("pen down " + held) ||
      !WaitUntil([&] { return (menu = FindWindowW(u"#32768", nullptr)) != nullptr && IsWindowVisible(menu); }) ||
      !Call("pen up " + held) || !Call("key " + keys))
    return false;
  // The step is done only once the menu window has been destroyed.
  return WaitUntil([&] { return !IsWindow(menu); });
}

bool JourneySteps::AddByName(const std::string& typed, DWORD cityId) {
  const HWND edit = Control(u"Edit"), list = Control(u"SysListView32");
  if (!edit || !list || !TapAt(edit) || !Type(typed)) return false;
  std::u16string text(typed.begin(), typed.end());
  // The same prefix search is run against the city database to predict how many rows the list will
  // show and which row holds `cityId`. A negative row, or a list count that never reaches the
  // predicted count, fails the step.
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

bool JourneySteps::OpenAddCityFromCityScreen() {
  if (!SoftKey(1) || !Call("idle 300 10000") || !SoftKey(2) || !Call("idle 300 10000")) return false;
  if (!Call(Tap(u"CitiesMenu", u"Item2000"))) return false;
  // The sheet is found by its window title once the menu entry has been tapped.
  sheet_ = WaitForTopWindow(u"Add City");
  return sheet_ != nullptr;
}

bool JourneySteps::SheetClosed() {
  const bool closed = WaitUntil([] {
    const HWND sheet = FindWindowW(nullptr, u"Add City");
    // A sheet that has gone and a sheet that is only hidden both count as closed.
    return !sheet || !IsWindowVisible(sheet);
  });
  return closed && Call("idle 300 10000");
}

std::u16string JourneySteps::SourceName(DWORD id) {
  HKEY key = nullptr;
  const std::string number = std::to_string(id);
  const std::u16string path = std::u16string(kSourcesKey) + u"\\" + std::u16string(number.begin(), number.end());
  WCHAR name[128] = {};
  // Two bytes are kept back so the name ends in a terminator. A missing key gives an empty name,
  // and a missing value leaves the buffer empty.
  DWORD size = sizeof(name) - 2, type = 0;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  RegQueryValueExW(key, u"Name", nullptr, &type, reinterpret_cast<BYTE*>(name), &size);
  RegCloseKey(key);
  return name;
}

DWORD JourneySteps::CityValue(DWORD cityId, LPCWSTR name) {
  const std::string number = std::to_string(cityId);
  const std::u16string path = std::u16string(kCitiesKey) + u"\\" + std::u16string(number.begin(), number.end());
  HKEY key = nullptr;
  DWORD value = 0, size = sizeof(value), type = 0;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0;
  // A missing value leaves `value` at 0, which is also the result for a missing key.
  RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return value;
}

std::u16string JourneySteps::StoredName(DWORD cityId) {
  const std::string number = std::to_string(cityId);
  const std::u16string path = std::u16string(kCitiesKey) + u"\\" + std::u16string(number.begin(), number.end());
  HKEY key = nullptr;
  WCHAR text[64] = {};
  DWORD size = sizeof(text) - 2, type = 0;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  RegQueryValueExW(key, u"Name", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(key);
  return text;
}

bool JourneySteps::HasRequest(DWORD request) {
  for (const auto& [id, what] : StoredRequests())
    if (id == request) return true;
  return false;
}

HWND JourneySteps::WaitForOptionsSheet() {
  struct Search {
    HWND program, found;
  } search{ProgramWindow(), nullptr};
  // The callback cannot capture anything, so the search state goes in through LPARAM. `found` is
  // reset on every poll so that a window that has closed is not returned. The main window is
  // skipped because it may have the same title.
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

bool JourneySteps::OpenOptionsFromCityScreen() {
  if (!SoftKey(1) || !Call("idle 300 10000") || !SoftKey(2) || !Call("idle 300 10000")) return false;
  if (!Call(Tap(u"CitiesMenu", u"Item1001"))) return false;
  sheet_ = WaitForOptionsSheet();
  return sheet_ != nullptr;
}

bool JourneySteps::ShowHomeScreen() {
  const int bar = S(26), row = S(20);
  // The first tap lands at the centre of a square the height of the bar, S(26), in the top-left
  // corner. The second lands S(30) in from the left and half a row, S(10), below the bar.
  if (!Call("idle 200 10000") || !Call("tap " + std::to_string(bar / 2) + " " + std::to_string(bar / 2))) return false;
  if (!Call("idle 300 10000")) return false;
  if (!Call("tap " + std::to_string(S(30)) + " " + std::to_string(bar + 1 + row / 2)) || !Call("idle 300 10000")) return false;
  // The item's screen in front: a tap that went elsewhere leaves the program's screen there.
  const HWND item = TodayItem();
  // Success needs the Today item's parent to be the foreground window and the item to be visible.
  // Otherwise the title of the window in front is recorded as a failure.
  const bool home = item && WaitUntil([&] { return Front() == GetParent(item) && IsWindowVisible(item); });
  if (!home) ADD_FAILURE() << "the home screen is not in front; in front: " << Narrow(TitleOf(Front()).c_str());
  return home;
}

bool JourneySteps::SameIn(const Picture& a, const Picture& b, const RECT& r) {
  // Pictures of different sizes, or empty ones, never match. A rectangle that is empty after
  // clamping matches.
  if (a.width != b.width || a.height != b.height || a.rgb.empty()) return false;
  for (int y = std::max<int>(0, r.top); y < std::min<int>(a.height, r.bottom); ++y)
    for (int x = std::max<int>(0, r.left); x < std::min<int>(a.width, r.right); ++x)
      if (a.At(x, y) != b.At(x, y)) return false;
  return true;
}

Picture JourneySteps::Glimpse(const std::string& name) {
  std::vector<uint8_t> png;
  Picture shot;
  std::string reply;
  // One shot with no idle wait. A failure is recorded without stopping the test and gives an empty
  // Picture, but the PNG is still saved.
  EXPECT_TRUE(client_.Call("screen", &reply, &png) && DecodePng(png, &shot)) << reply;
  Keep(png, "journey_" + name + ".png");
  return shot;
}

bool JourneySteps::Logged(size_t from, const std::string& part) {
  const auto log = qor::ui::MessageBoxLog();
  // Only entries from index `from` onward are searched, so a caller can note the log's size before
  // a step. A `from` past the end gives false.
  for (size_t i = from; i < log.size(); ++i)
    if (log[i].find(part) != std::string::npos) return true;
  return false;
}

}  // namespace qor::test
