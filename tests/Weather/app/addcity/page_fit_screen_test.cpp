// The Add City pages at each shape of screen, with the input panel up (By Name's search field
// raises it) and down (By Country and By GPS, which take no typing, lower it, so By Country
// shows the same whether reached from By Name or from By GPS), and up again when By Name's search
// field takes the focus once more: the tab strip stays put along the top whatever
// the panel does, the page takes everything from the strip down to the panel or the soft keys,
// and a list shows rows to choose from, the page scrolling to bring what does not fit into view.
// Each page is pinned as the user first sees it.
#include "add_city_screen.h"
#include "wait_until.h"

#include <win/controls.h>
#include <win/property_sheet.h>
#include <win/screen_link.h>
#include <win/system_info.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace qor::test {
namespace {

struct Shape {
  int width, height, dpi;
  const char* name;
  // By Name, By Country (reached from By Name), By Airport, By GPS, By Country reached from By GPS
  // (the same picture) and By Name again (its focused search field raises the panel: as at
  // first).
  uint64_t pinned[6];
};

class AddCityPageFitTest : public AddCityScreen, public ::testing::WithParamInterface<Shape> {
 protected:
  static RECT ScreenRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
  }
  static RECT ClientOnScreen(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  static bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
  }
  static int WorkAreaBottom() {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work.bottom;
  }
  HWND Page() const { return PropSheet_GetCurrentPageHwnd(sheet_); }
  HWND Tabs() const { return ChildOf(sheet_, u"SysTabControl32"); }
  // Waits, a few seconds at most, for the program to follow the panel (a posted setting change).
  // The page in front fills the sheet below the strip, down to the panel's top or the soft keys.
  bool PageFillsTheWorkArea() const {
    const RECT page = ScreenRect(Page()), tabs = ScreenRect(Tabs()), sheet = ScreenRect(sheet_);
    return sheet.bottom == WorkAreaBottom() && page.top == tabs.bottom && page.bottom == sheet.bottom;
  }
  // The list's rows a user sees: with the page scrolled to its end where it scrolls, the list
  // lies whole in the page and shows at least three rows.
  void ExpectListShowsRows(const char* page) {
    const HWND list = Control(u"SysListView32");
    ASSERT_NE(list, nullptr) << page;
    if (GetWindowLongW(Page(), GWL_STYLE) & WS_VSCROLL) {
      SendMessageW(Page(), WM_VSCROLL, SB_BOTTOM, 0);
      Call("idle 200 10000");
    }
    EXPECT_TRUE(Inside(ScreenRect(list), ClientOnScreen(Page()))) << page << ": the list is not whole in the page";
    EXPECT_GE(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0), 3) << page;
  }
  // Scrolls the page in front back to its top, where it scrolls.
  void ScrollControlsToTop() {
    if (!(GetWindowLongW(Page(), GWL_STYLE) & WS_VSCROLL)) return;
    SendMessageW(Page(), WM_VSCROLL, SB_TOP, 0);
    Call("idle 200 10000");
  }
  Picture Pin(const std::string& page, int index) {
    return ExpectShot("add_city_" + page + "_" + GetParam().name, GetParam().pinned[index]);
  }
};

TEST_P(AddCityPageFitTest, EachPageFitsAboveThePanelAndTheTabsStayPut) {
  const Shape& shape = GetParam();
  ASSERT_NE(StartSheet(shape.width, shape.height, shape.dpi), nullptr);
  // (On square screens the page itself does not raise the panel, but its focused search field
  // does, through its input-panel preference control.)
  ASSERT_TRUE(WaitUntil([&] { return screen_link::InputPanelUp() && PageFillsTheWorkArea(); }));
  const RECT tabs = ScreenRect(Tabs());
  EXPECT_EQ(tabs.top, ClientOnScreen(sheet_).top) << "the tabs lie along the top of the sheet";

  // By Name: the edit and the list's rows in sight together, the title band scrolled away where
  // the page is short.
  const Picture byName = Pin("by_name", 0);
  EXPECT_TRUE(Inside(ScreenRect(Control(u"Edit")), ClientOnScreen(Page()))) << "the search edit is out of sight";
  ExpectListShowsRows("By Name");
  // The title band's bold "Add City" where the page shows it whole.
  if (!(GetWindowLongW(Page(), GWL_STYLE) & WS_VSCROLL)) {
    const RECT page = ClientOnScreen(Page());
    int blue = 0;
    for (int y = page.top + S(2); y < page.top + S(21); ++y)
      for (int x = S(6); x < S(90); ++x) blue += GetBValue(byName.At(x, y)) > 100 && GetRValue(byName.At(x, y)) < 60;
    EXPECT_GT(blue, S(20));
  }

  // By Country, reached from By Name, lowers the panel: nothing on it takes typing.
  ASSERT_TRUE(TapTab(1));
  ASSERT_TRUE(WaitUntil([&] { return !screen_link::InputPanelUp() && PageFillsTheWorkArea(); }))
      << "By Country keeps the input panel up";
  EXPECT_EQ(ScreenRect(Tabs()).top, tabs.top);
  ScrollControlsToTop();
  const Picture byCountry = Pin("by_country", 1);
  ExpectListShowsRows("By Country");

  ASSERT_TRUE(TapTab(2));
  EXPECT_TRUE(PageFillsTheWorkArea());
  Pin("by_airport", 2);
  ExpectListShowsRows("By Airport");

  // By GPS lowers the panel: the page grows, the tabs stay where they were.
  ASSERT_TRUE(TapTab(3));
  ASSERT_TRUE(WaitUntil([&] { return !screen_link::InputPanelUp() && PageFillsTheWorkArea(); }));
  EXPECT_EQ(ScreenRect(Tabs()).top, tabs.top);
  EXPECT_EQ(ScreenRect(Tabs()).bottom, tabs.bottom);
  Pin("by_gps", 3);
  ExpectListShowsRows("By GPS");

  // By Country reached from By GPS: the panel still down, the page as it was reached from By Name.
  ASSERT_TRUE(TapTab(1));
  EXPECT_FALSE(screen_link::InputPanelUp());
  EXPECT_TRUE(PageFillsTheWorkArea());
  EXPECT_EQ(ScreenRect(Tabs()).top, tabs.top);
  ScrollControlsToTop();
  EXPECT_EQ(Pin("by_country_from_gps", 4).Hash(), byCountry.Hash()) << "By Country shows differently from By GPS";
  ExpectListShowsRows("By Country, from By GPS");

  // Back on By Name its search field has the focus again, and the panel follows it up.
  ASSERT_TRUE(TapTab(0));
  ASSERT_TRUE(WaitUntil([&] { return screen_link::InputPanelUp() && PageFillsTheWorkArea(); }));
  EXPECT_EQ(ScreenRect(Tabs()).top, tabs.top);
  Pin("by_name_again", 5);
  ExpectListShowsRows("By Name again");

  // By GPS reached a second time lowers the panel again, as the first time.
  ASSERT_TRUE(TapTab(3));
  EXPECT_TRUE(WaitUntil([&] { return !screen_link::InputPanelUp() && PageFillsTheWorkArea(); }))
      << "By GPS keeps the input panel up";
  ASSERT_TRUE(SoftKey(1));
  EXPECT_EQ(WaitExit(nimbra_), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, AddCityPageFitTest,
    ::testing::Values(Shape{240, 320, 96, "240x320", {2789831082348618647ull, 5956327925983185992ull, 3731137102987744425ull, 17188652387677716867ull, 5956327925983185992ull, 2789831082348618647ull}},
                      Shape{480, 640, 192, "480x640", {14720595089486516397ull, 6294104624228406394ull, 9206772821813718800ull, 8880597366499197706ull, 6294104624228406394ull, 14720595089486516397ull}},
                      Shape{320, 240, 96, "320x240", {12200396265398834363ull, 7500858423915077907ull, 6652506030654137141ull, 7638575137441357485ull, 7500858423915077907ull, 12200396265398834363ull}},
                      Shape{640, 480, 192, "640x480", {4503750925068212390ull, 5615359355579337310ull, 12304623893276468124ull, 2910629175689312516ull, 5615359355579337310ull, 4503750925068212390ull}},
                      Shape{240, 240, 96, "240x240", {2358710653101404285ull, 8675466838212440110ull, 255861820168235181ull, 9071375998432527130ull, 8675466838212440110ull, 2358710653101404285ull}},
                      Shape{480, 480, 192, "480x480", {367457620697874525ull, 15467927001760507998ull, 7497484439717204426ull, 11089945407654417738ull, 15467927001760507998ull, 367457620697874525ull}},
                      Shape{320, 320, 131, "320x320", {786749519029709066ull, 10400951485953512975ull, 12241647423700403987ull, 2827993062017853153ull, 10400951485953512975ull, 786749519029709066ull}},
                      Shape{480, 800, 192, "480x800", {8310543699622040899ull, 617345071768034697ull, 17250475131006905256ull, 7826893202829224394ull, 617345071768034697ull, 8310543699622040899ull}}),
    [](const auto& info) { return std::string("s") + info.param.name; });

}  // namespace
}  // namespace qor::test
