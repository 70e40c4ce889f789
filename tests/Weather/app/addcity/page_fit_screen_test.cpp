// The Add City pages at each shape of screen, with the input panel up and down. By Name and By
// Airport raise it when they come to the front, except on square screens (whose devices carry a
// keyboard, and whose lists the panel would hide): there it stays down until a tap on the search
// field asks for it. By Country and By GPS, which take no typing, lower it, so each page shows
// the same whichever page it was reached from. The tab strip stays put along the top whatever
// the panel does, the page takes everything from the strip down to the panel or the soft keys,
// and a list shows rows to choose from, the page scrolling to bring what does not fit into view.
// Each page is pinned as the user first sees it.
#include "add_city_screen.h"
#include "wait_until.h"

#include <win/controls.h>
#include <win/list_view.h>
#include <win/property_sheet.h>
#include <win/screen_link.h>
#include <win/system_info.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace qor::test {
namespace {

struct Shape {
  int width, height, dpi;
  const char* name;
  // By Name, By Country (reached from By Name), By Airport, By GPS, By Country reached from By GPS
  // (the same picture), By Name again (as at first) and By Name once its search field was tapped
  // (the panel up: as at first but on square screens).
  uint64_t pinned[7];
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
  // The list's rows a user sees: as first seen, a list with room for three rows under its top
  // lies whole in the page (the page's edge shows nothing of a control it would cut, so a list
  // reaching past it would show no row at all); with the page scrolled to its end where it
  // scrolls, the list lies whole in the page and shows at least three rows.
  void ExpectListShowsRows(const char* page) {
    const HWND list = Control(u"SysListView32");
    ASSERT_NE(list, nullptr) << page;
    const RECT area = ClientOnScreen(Page()), box = ScreenRect(list);
    const int rowHeight = ListRowHeight(list);  // 0 for a list with no rows to scroll
    if (rowHeight > 0 && area.bottom - box.top - S(10) >= 3 * rowHeight)
      EXPECT_TRUE(Inside(box, area)) << page << ": the list runs past the page's edge where three rows fit above it";
    if (GetWindowLongW(Page(), GWL_STYLE) & WS_VSCROLL) {
      SendMessageW(Page(), WM_VSCROLL, SB_BOTTOM, 0);
      Call("idle 200 10000");
    }
    EXPECT_TRUE(Inside(ScreenRect(list), ClientOnScreen(Page()))) << page << ": the list is not whole in the page";
    EXPECT_GE(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0), 3) << page;
  }
  // A search page (By Name, By Airport) as the user first sees it: the page itself does not
  // scroll, so the list's scroll bar is the only one; the list lies in the work area, shows whole
  // rows only, reaches down to the work area's bottom (less than a row and a margin left unused)
  // and holds three rows at least wherever the page, less the edit, has room for three.
  void ExpectSearchListFillsThePage(const char* page) {
    const HWND list = Control(u"SysListView32"), edit = Control(u"Edit");
    ASSERT_NE(list, nullptr) << page;
    ASSERT_NE(edit, nullptr) << page;
    const bool pageScrolls = GetWindowLongW(Page(), GWL_STYLE) & WS_VSCROLL;
    const bool listScrolls = GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL;
    EXPECT_FALSE(pageScrolls && listScrolls) << page << ": two scroll bars side by side";
    EXPECT_FALSE(pageScrolls) << page << ": the page scrolls";
    const RECT area = ClientOnScreen(Page()), box = ScreenRect(list), rows = ClientOnScreen(list), field = ScreenRect(edit);
    EXPECT_TRUE(Inside(field, area)) << page << ": the search edit is out of sight";
    EXPECT_TRUE(Inside(box, area)) << page << ": the list is not whole in the page";
    EXPECT_LE(box.bottom, WorkAreaBottom()) << page << ": the list runs under the work area's bottom";
    const int rowHeight = ListRowHeight(list), rowsHeight = rows.bottom - rows.top;
    ASSERT_GT(rowHeight, 0) << page;
    EXPECT_EQ(rowsHeight % rowHeight, 0) << page << ": the list's last row is cut (" << rowsHeight << " pixels of rows "
                                         << rowHeight << " high)";
    EXPECT_LT(WorkAreaBottom() - box.bottom, rowHeight + S(10)) << page << ": a row's room is left under the list";
    // The room the page has for rows once the edit, the list's border and the margins around them
    // (20 pixels at 96 dpi in all, at most) are taken.
    const int room = (area.bottom - area.top) - (field.bottom - field.top) - S(20);
    EXPECT_GE(rowsHeight / rowHeight, std::min(3, room / rowHeight))
        << page << ": " << rowsHeight / rowHeight << " rows shown where the page has room for " << room / rowHeight;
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
  const bool typingPanel = shape.width != shape.height;  // the search pages raise the panel
  ASSERT_TRUE(WaitUntil([&] { return screen_link::InputPanelUp() == typingPanel && PageFillsTheWorkArea(); }))
      << (typingPanel ? "By Name leaves the input panel down" : "By Name raises the input panel on a square screen");
  const RECT tabs = ScreenRect(Tabs());
  EXPECT_EQ(tabs.top, ClientOnScreen(sheet_).top) << "the tabs lie along the top of the sheet";

  // By Name: the edit and the list's rows in sight together, the title band scrolled away where
  // the page is short.
  const Picture byName = Pin("by_name", 0);
  ExpectSearchListFillsThePage("By Name");
  ExpectListShowsRows("By Name");
  // The title band's bold "Add City" where the page shows it above the edit.
  if (ScreenRect(Control(u"Edit")).top - ClientOnScreen(Page()).top >= S(23)) {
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
  ASSERT_TRUE(WaitUntil([&] { return screen_link::InputPanelUp() == typingPanel && PageFillsTheWorkArea(); }))
      << "By Airport: the input panel";
  Pin("by_airport", 2);
  ExpectSearchListFillsThePage("By Airport");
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

  // Back on By Name its search field has the focus again: the page as at first.
  ASSERT_TRUE(TapTab(0));
  ASSERT_TRUE(WaitUntil([&] { return screen_link::InputPanelUp() == typingPanel && PageFillsTheWorkArea(); }))
      << "By Name again: the input panel";
  EXPECT_EQ(ScreenRect(Tabs()).top, tabs.top);
  Pin("by_name_again", 5);
  ExpectSearchListFillsThePage("By Name again");
  ExpectListShowsRows("By Name again");

  // A tap on the search field asks to type: the panel comes up (on a square screen too), and the
  // edit and the list's rows fit above it.
  ASSERT_TRUE(TapAt(Control(u"Edit")));
  ASSERT_TRUE(WaitUntil([&] { return screen_link::InputPanelUp() && PageFillsTheWorkArea(); }))
      << "a tap on the search field leaves the input panel down";
  EXPECT_EQ(ScreenRect(Tabs()).top, tabs.top);
  Pin("by_name_typing", 6);
  ExpectSearchListFillsThePage("By Name, typing");

  // By GPS reached a second time lowers the panel again, as the first time.
  ASSERT_TRUE(TapTab(3));
  EXPECT_TRUE(WaitUntil([&] { return !screen_link::InputPanelUp() && PageFillsTheWorkArea(); }))
      << "By GPS keeps the input panel up";
  ASSERT_TRUE(SoftKey(1));
  EXPECT_EQ(WaitExit(nimbra_), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, AddCityPageFitTest,
    ::testing::Values(Shape{240, 320, 96, "240x320", {1893559677845788399ull, 3603267848639029437ull, 16628182651600593261ull, 10545389878584005077ull, 3603267848639029437ull, 1893559677845788399ull, 1893559677845788399ull}},
                      Shape{480, 640, 192, "480x640", {2499221818115908887ull, 693689539985429370ull, 2414511932736829460ull, 12027103683646545402ull, 693689539985429370ull, 2499221818115908887ull, 2499221818115908887ull}},
                      Shape{320, 240, 96, "320x240", {11721409357833943976ull, 89381798406033215ull, 9845340333493670189ull, 8136575472168892254ull, 89381798406033215ull, 11721409357833943976ull, 11721409357833943976ull}},
                      Shape{640, 480, 192, "640x480", {8122409031789233873ull, 7883356466254967320ull, 7960392972847054247ull, 5806485971463689140ull, 7883356466254967320ull, 8122409031789233873ull, 8122409031789233873ull}},
                      Shape{240, 240, 96, "240x240", {12198970288461561217ull, 4848763829498120138ull, 10604041018909444483ull, 18177955062001416309ull, 4848763829498120138ull, 12198970288461561217ull, 4111842333328423662ull}},
                      Shape{480, 480, 192, "480x480", {7812469846445465172ull, 290994002795623064ull, 13239670074897480035ull, 3376162400103555898ull, 290994002795623064ull, 7812469846445465172ull, 8188652862288879718ull}},
                      Shape{320, 320, 131, "320x320", {2807406662506786616ull, 14669271625212131799ull, 15940445024678525185ull, 16502883296416020745ull, 14669271625212131799ull, 2807406662506786616ull, 16413481824757864370ull}},
                      Shape{480, 800, 192, "480x800", {5996694918443674725ull, 8235338954904580663ull, 1478209429450694883ull, 4493106056415881146ull, 8235338954904580663ull, 5996694918443674725ull, 5996694918443674725ull}}),
    [](const auto& info) { return std::string("s") + info.param.name; });

}  // namespace
}  // namespace qor::test
