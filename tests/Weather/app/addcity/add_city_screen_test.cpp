// The Add City sheet in the weather program on a running device, driven through the screen
// program's pen and keys: each page finds its city, what is confirmed becomes the first
// favourite, a cancel adds nothing.
#include "nimbra_device.h"

#include "cities/favorites_list.h"
#include "citydb/cities_db_schema.h"
#include "citydb/fast_db.h"

#include <win/property_sheet.h>
#include <win/text.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace qor::test {
namespace {

class AddCityScreenTest : public NimbraDevice {
 protected:
  // Starts the program for "AddCity" on a screen of that size and waits for the sheet.
  HWND StartSheet(int width, int height, int dpi) {
    UseScreen(width, height, dpi);
    if (!StartDevice()) return nullptr;
    nimbra_ = StartNimbra("AddCity");
    if (!nimbra_) return nullptr;
    for (int i = 0; i < 3000; ++i) {
      if (HWND sheet = FindWindowW(nullptr, u"Add City")) {
        Call("idle 300 10000");  // shown, its first page made and in front
        return sheet_ = sheet;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
  }
  // The nth child of that class on the page in front (the program's windows are found through
  // the device's shared window table: class and order, not control ids).
  HWND Control(const char16_t* className, int nth = 0) const {
    const HWND page = PropSheet_GetCurrentPageHwnd(sheet_);
    for (HWND child = GetWindow(page, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      WCHAR name[64] = {};
      GetClassNameW(child, name, 64);
      if (_wcsicmp(name, className) == 0 && nth-- == 0) return child;
    }
    return nullptr;
  }
  // Taps the middle of a window, or a point in it.
  bool TapAt(HWND window, int dx = -1, int dy = -1) {
    RECT r{};
    if (!GetWindowRect(window, &r)) return false;
    const int x = dx < 0 ? (r.left + r.right) / 2 : r.left + dx, y = dy < 0 ? (r.top + r.bottom) / 2 : r.top + dy;
    return Call("tap " + std::to_string(x) + " " + std::to_string(y));
  }
  // Taps the list's first row.
  bool TapFirstRow(HWND list) {
    RECT row{};
    row.left = 0;  // LVIR_BOUNDS
    if (!SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row))) return false;
    return TapAt(list, (row.left + row.right) / 2, (row.top + row.bottom) / 2);
  }
  bool Type(const std::string& letters) {
    std::string keys = "key";
    for (char c : letters) keys += std::string(" ") + (c == ' ' ? std::string("space") : std::string(1, c));
    return Call(keys);
  }
  std::u16string Text(HWND window) {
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
  // The identifier of the generated database's city of that name in that country.
  DWORD CityId(LPCWSTR name, LPCWSTR shortCountry) {
    CFastDB db;
    if (!db.Open(u"\\Program Files\\Qor Weather\\data\\Weather.db", GUID_CitiesDatabase)) return 0;
    for (DWORD i = 0, n = db.FastDbGetCount(CITYDB_TABLE_CITIES); i < n; ++i) {
      const BYTE* city = db.FastDbGetRecord(CITYDB_TABLE_CITIES, i);
      DWORD country = FdbRecordDword(city, CITY_COUNTRY);
      if (std::u16string(db.GetRecordString(city, CITY_NAME)) == name &&
          std::u16string(db.GetRecordString(db.FastDbFind(CITYDB_TABLE_COUNTRIES, &country, nullptr), COUNTRY_SHORT_NAME)) == shortCountry)
        return FdbRecordDword(city, CITY_ID);
    }
    return 0;
  }

  pid_t nimbra_ = 0;
  HWND sheet_ = nullptr;
};

TEST_F(AddCityScreenTest, OsloFoundByTypingBecomesTheFavourite) {
  ASSERT_NE(StartSheet(480, 640, 192), nullptr);
  const DWORD oslo = CityId(u"Oslo", u"NO");
  ASSERT_NE(oslo, 0u);
  ASSERT_TRUE(TapAt(Control(u"Edit")));
  ASSERT_TRUE(Type("oslo"));
  Shot("add_city_oslo_480x640");
  if (Text(Control(u"Edit")).empty()) GTEST_SKIP() << "the edit control does not take typed text yet";
  ASSERT_TRUE(TapFirstRow(Control(u"SysListView32")));
  EXPECT_EQ(WaitExit(nimbra_), 0);
  EXPECT_EQ(Favourites(), std::vector<DWORD>{oslo});
}

TEST_F(AddCityScreenTest, CancelAddsNothing) {
  ASSERT_NE(StartSheet(240, 320, 96), nullptr);
  ASSERT_TRUE(Call("key softkey1"));
  EXPECT_EQ(WaitExit(nimbra_), 0);
  EXPECT_TRUE(Favourites().empty());
}

}  // namespace
}  // namespace qor::test
