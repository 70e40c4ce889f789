// Landscape screens, with the input panel up, leave the custom-city dialog less height than its
// controls take: the window's own scroll bar, tapped and dragged through the screen program,
// brings the lower controls into view, and they still take the pen. The By Country page, which
// lowers the panel, shows its list whole there.
#include "add_city_screen.h"
#include "wait_until.h"

#include "citydb/cities_db_schema.h"

#include <win/list_view.h>
#include <win/property_sheet.h>
#include <win/screen_link.h>
#include <win/system_info.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace qor::test {
namespace {

struct LandscapeCase {
  int width, height, dpi;
  const char* name;
  uint64_t pinned;  // the By Country page
};

class AddCityScrollingTest : public AddCityScreen, public ::testing::WithParamInterface<LandscapeCase> {
 protected:
  static bool HasBar(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL) != 0; }
  // Waits, a few seconds at most, for the program to get there (the input panel going up or
  // down reaches its windows as a posted setting change).
  static int WorkAreaBottom() {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work.bottom;
  }
  // The bottom of a window's client area on the screen.
  static int ClientBottom(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    POINT corner{0, client.bottom};
    ClientToScreen(window, &corner);
    return corner.y;
  }
  static RECT ScreenRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
  }
  // The middle of the window's own vertical bar, across.
  static int BarX(HWND window) { return ScreenRect(window).right - GetSystemMetrics(SM_CXVSCROLL) / 2; }
  bool TapLineDown(HWND window) {
    return Call("tap " + std::to_string(BarX(window)) + " " + std::to_string(ClientBottom(window) - S(4))) &&
           Call("idle 100 10000");
  }
  // Drags the thumb, at the top of the bar, to the bar's bottom end.
  bool DragThumbToTheEnd(HWND window) {
    const int x = BarX(window), top = ScreenRect(window).top + GetSystemMetrics(SM_CXVSCROLL) + S(3);
    return Call("drag " + std::to_string(x) + " " + std::to_string(top) + " " + std::to_string(x) + " " +
                std::to_string(ClientBottom(window) + S(10))) &&
           Call("idle 200 10000");
  }
  // The first city, by name, of the first state, by name, of that country.
  DWORD FirstCityOfFirstState(DWORD country) const {
    const FDB_SEARCH_KEY ofTheCountry{FDB_MATCH_EQUAL, CITYDB_COL_STATE_COUNTRY, &country};
    DWORD firstState = 0;
    if (!database_.FastDbSearch(CITYDB_STATES_BY_COUNTRY_NAME, &ofTheCountry, 1, &firstState)) return 0;
    DWORD state = FdbRecordDword(database_.FastDbGetRecord(CITYDB_STATES_BY_COUNTRY_NAME, firstState), STATE_ID);
    const FDB_SEARCH_KEY inTheState{FDB_MATCH_EQUAL, CITYDB_COL_CITY_STATE, &state};
    DWORD firstCity = 0;
    if (!database_.FastDbSearch(CITYDB_CITIES_BY_STATE_NAME, &inTheState, 1, &firstCity)) return 0;
    return FdbRecordDword(database_.FastDbGetRecord(CITYDB_CITIES_BY_STATE_NAME, firstCity), CITY_ID);
  }
};

// The By Country page takes no typing, so it lowers the input panel: in landscape its city list
// then lies whole in the page, showing three rows and more, with nothing to scroll to, and a tap
// on its first row adds that city.
TEST_P(AddCityScrollingTest, TheCountryPagesListShowsWholeAndTakesATap) {
  const LandscapeCase& screen = GetParam();
  ASSERT_NE(StartSheet(screen.width, screen.height, screen.dpi), nullptr);
  ASSERT_TRUE(TapTab(1));
  const HWND page = PropSheet_GetCurrentPageHwnd(sheet_);
  const HWND list = Control(u"SysListView32");
  ASSERT_TRUE(WaitUntil([&] { return !screen_link::InputPanelUp() && !HasBar(page); })) << "the page still scrolls";
  EXPECT_LE(ScreenRect(list).bottom, ClientBottom(page));
  EXPECT_GE(ScreenRect(list).top, ScreenRect(page).top);
  EXPECT_GE(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0), 3);
  ExpectShot(std::string("add_city_by_country_landscape_") + screen.name, screen.pinned);

  // The page shows the United States, the first of the recent countries, and its first state.
  DWORD denver = CityId(u"Denver", u"US");
  const BYTE* record = database_.FastDbFind(CITYDB_TABLE_CITIES, &denver, nullptr);
  ASSERT_NE(record, nullptr);
  const DWORD first = FirstCityOfFirstState(FdbRecordDword(record, CITY_COUNTRY));
  ASSERT_NE(first, 0u);
  ASSERT_TRUE(TapRow(list, 0));
  EXPECT_EQ(WaitExit(nimbra_), 0);
  EXPECT_EQ(Favourites(), std::vector<DWORD>{first});
}

// The custom-city dialog's "Get location by GPS" button is below the dialog's bottom; a drag
// of the bar's thumb to its end brings it up, and a tap on it fills the position from the fix.
TEST_P(AddCityScrollingTest, TheCustomCityDialogsGpsButtonScrollsIntoViewAndTakesATap) {
  const LandscapeCase& screen = GetParam();
  ASSERT_TRUE(SetGpsFixNearBergen());
  ASSERT_NE(StartSheet(screen.width, screen.height, screen.dpi), nullptr);
  ASSERT_TRUE(SoftKey(2));  // Custom
  const HWND dialog = WaitForTopWindow(u"Edit Custom City");
  ASSERT_NE(dialog, nullptr);
  const HWND button = ChildOf(dialog, u"Button"), name = ChildOf(dialog, u"Edit", 0);
  const HWND latitude = ChildOf(dialog, u"Edit", 1), minutes = ChildOf(dialog, u"Edit", 2);
  const HWND longitudeMinutes = ChildOf(dialog, u"Edit", 4);
  // The dialog keeps above the input panel, which it raises once it shows.
  ASSERT_TRUE(WaitUntil([&] { return HasBar(dialog) && ScreenRect(dialog).bottom == WorkAreaBottom(); }));
  ASSERT_GT(ScreenRect(button).bottom, ClientBottom(dialog));
  const RECT nameAtTop = ScreenRect(name), buttonAtTop = ScreenRect(button);
  ASSERT_TRUE(DragThumbToTheEnd(dialog));
  // The top and bottom controls end up moved by the same amount, the button in view.
  ASSERT_TRUE(WaitUntil([&] {
    return ScreenRect(button).bottom <= ClientBottom(dialog) &&
           nameAtTop.top - ScreenRect(name).top == buttonAtTop.top - ScreenRect(button).top;
  })) << ScreenRect(button).bottom << " below " << ClientBottom(dialog) << "; the name moved "
      << nameAtTop.top - ScreenRect(name).top << ", the button " << buttonAtTop.top - ScreenRect(button).top;
  ASSERT_TRUE(TapAt(button));
  // 60.39 N 5.32 E: the edits fill one after another, the longitude's minutes last.
  WaitUntil([&] { return Text(longitudeMinutes) == u"19"; });
  EXPECT_EQ(Text(latitude), u"60");
  EXPECT_EQ(Text(minutes), u"23");
  EXPECT_EQ(Text(longitudeMinutes), u"19");
  Shot(std::string("add_city_custom_city_scrolled_") + screen.name);
  ASSERT_TRUE(SoftKey(1));  // the dialog's Cancel
  ASSERT_TRUE(WaitGone(u"Edit Custom City"));
  ASSERT_TRUE(SoftKey(1));
  EXPECT_EQ(WaitExit(nimbra_), 0);
}

INSTANTIATE_TEST_SUITE_P(Landscape, AddCityScrollingTest,
                         ::testing::Values(LandscapeCase{640, 480, 192, "640x480", 7883356466254967320ull},
                                           LandscapeCase{320, 240, 96, "320x240", 89381798406033215ull}),
                         [](const auto& info) { return std::string(info.param.width == 640 ? "Vga" : "Qvga"); });

}  // namespace
}  // namespace qor::test
