// Each screen of Nimbra.exe on the screen shapes it meets: portrait, landscape and square, at 96
// and at 192 dpi, the square screens of 320 x 320 at 128 and at 131 dpi and the tall one of
// 480 x 800. The Weather page, a
// day's details reached by tapping its row, the City screen reached by the soft keys and a city's
// menu held open on it (Back closes it) are pinned by screenshots; every shape's layouts fill the
// screen's width and height (the sky down to the bar) and keep their bar, with its soft keys'
// labels, at its foot, and the menu above it; a scroll cue says where more follows.
#include "layout_entries.h"
#include "nimbra_device.h"

#include <win/window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ostream>
#include <set>
#include <string>
#include <thread>

namespace qor::test {
namespace {

struct ScreenCase {
  const char* name;
  int width, height, dpi;
  // Berlin on 1 June 2026 at 9:41: the page, Tuesday's details, the City screen, Berlin's menu.
  uint64_t page, details, cities, menu;
  // Whether the page and the details hold more than the screen shows.
  bool pageScrolls = true, detailsScrolls = true;
};

void PrintTo(const ScreenCase& screen, std::ostream* out) { *out << screen.name; }

class NimbraScreensTest : public NimbraDevice, public ::testing::WithParamInterface<ScreenCase> {};

// The bar's dark blue (0C 13 30) as the 16-bit screen keeps it.
bool IsBar(COLORREF c) { return GetRValue(c) < 0x14 && GetGValue(c) < 0x1C && GetBValue(c) > 0x28 && GetBValue(c) < 0x38; }
bool IsWhite(COLORREF c) { return GetRValue(c) > 240 && GetGValue(c) > 240 && GetBValue(c) > 240; }

// The scroll cue: a light track along the window's right edge, from the task bar down.
bool HasScrollCue(const Picture& shot, int x, int top, int bottom) {
  int light = 0;
  for (int y = top; y < bottom; ++y) light += GetRValue(shot.At(x, y)) > 90 && GetBValue(shot.At(x, y)) > 120;
  return light * 10 > (bottom - top) * 9;
}

int WhiteIn(const Picture& shot, int left, int top, int right, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) count += IsWhite(shot.At(x, y));
  return count;
}

std::string Centre(const RECT& rect) {
  return std::to_string((rect.left + rect.right) / 2) + " " + std::to_string((rect.top + rect.bottom) / 2);
}

TEST_P(NimbraScreensTest, PageDetailsAndCitiesFillTheScreen) {
  const ScreenCase& screen = GetParam();
  UseScreen(screen.width, screen.height, screen.dpi);
  ASSERT_TRUE(StartDevice());
  ASSERT_TRUE(FollowCity(2950159, u"Berlin", u"DE"));
  const pid_t nimbra = StartNimbra("");
  ASSERT_NE(nimbra, 0);
  const HWND window = WaitForWindow();
  ASSERT_NE(window, nullptr);
  const auto s = [&](int v) { return v * screen.dpi / 96; };
  const std::string name = screen.name;

  const Picture page = Shot(name + "_1_page", screen.page);
  ASSERT_EQ(page.width, screen.width);
  ASSERT_EQ(page.height, screen.height);
  EXPECT_EQ(page.Hash(), screen.page);
  // The page's soft keys have their labels on the bar.
  EXPECT_GT(WhiteIn(page, 0, screen.height - s(24), screen.width / 2, screen.height), s(20)) << "no left label";
  EXPECT_GT(WhiteIn(page, screen.width / 2, screen.height - s(24), screen.width, screen.height), s(20)) << "no right label";
  // The header's light runs smoothly into the sky: down a column left of the condition's
  // picture each row keeps the colour of the row above or is one step of the 16-bit screen darker
  // in a channel, through many colours (flat bands would show a few, with jumps between them).
  // The column starts a row below the header's top, which at 128 dpi falls inside a pixel row
  // that the task bar keeps.
  std::set<COLORREF> headerColours;
  int steepest[3] = {0, 0, 0};
  const int headerTop = s(26) + 1;
  for (int y = headerTop; y < s(26 + 90); ++y) {
    const COLORREF above = page.At(s(2), y - 1), here = page.At(s(2), y);
    headerColours.insert(here);
    if (y == headerTop) continue;
    steepest[0] = std::max(steepest[0], std::abs(GetRValue(above) - GetRValue(here)));
    steepest[1] = std::max(steepest[1], std::abs(GetGValue(above) - GetGValue(here)));
    steepest[2] = std::max(steepest[2], std::abs(GetBValue(above) - GetBValue(here)));
  }
  EXPECT_GE(headerColours.size(), 16u);
  EXPECT_LE(steepest[0], 9) << "red";
  EXPECT_LE(steepest[1], 5) << "green";
  EXPECT_LE(steepest[2], 9) << "blue";
  // The sky reaches down to the bar, whatever the screen's height.
  const COLORREF low = page.At(s(4), screen.height - s(24) - s(3));
  EXPECT_GT(GetBValue(low), 0x30) << std::hex << low;
  // Where the page holds more than the screen shows, a cue along its right edge says so: in the
  // screen's last column, or the one before where the content is a pixel narrower than the screen
  // (320 x 320 at 131 dpi).
  const int cueX = screen.width - 1, cueTop = s(26) + s(2), cueBottom = screen.height - s(24) - s(2);
  const auto hasCue = [&](const Picture& shot) {
    return HasScrollCue(shot, cueX, cueTop, cueBottom) || HasScrollCue(shot, cueX - 1, cueTop, cueBottom);
  };
  EXPECT_EQ(hasCue(page), screen.pageScrolls);

  // Tuesday's row, the first under the header, opens its details.
  ASSERT_TRUE(Call("tap " + std::to_string(s(120)) + " " + std::to_string(s(145))));
  const Picture details = Shot(name + "_2_details", screen.details);
  EXPECT_EQ(details.Hash(), screen.details);
  // The bar with Back and Sources lies along the foot of the screen, across its whole width.
  const int barMiddle = screen.height - s(12);
  EXPECT_TRUE(IsBar(details.At(s(2), barMiddle))) << std::hex << details.At(s(2), barMiddle);
  EXPECT_TRUE(IsBar(details.At(screen.width - s(2), barMiddle))) << std::hex << details.At(screen.width - s(2), barMiddle);
  // The night's temperatures stand at the right edge of the screen, whatever its width.
  const int nightTop = s(26 + 46), nightBottom = s(26 + 46 + 76);
  EXPECT_GT(WhiteIn(details, screen.width - s(60), nightTop, screen.width - s(6), nightBottom), s(40));
  EXPECT_EQ(hasCue(details), screen.detailsScrolls);

  ASSERT_TRUE(Call("key softkey1"));  // Back
  EXPECT_EQ(Shot(name + "_3_page_again", screen.page).Hash(), screen.page);
  // The page's menu (the right soft key) and the sources screen its first entry opens, and the
  // City screen's menu: each menu above the bar, inside the work area; kept as pictures for
  // people to look at.
  const auto menuInWorkArea = [&](const char16_t* menu, const char16_t* screenLayout) {
    RECT menuBox{}, screenBar{};
    ASSERT_TRUE(LayoutEntryOnScreen(menu, u"Box", screen.width, screen.height, screen.dpi, &menuBox));
    ASSERT_TRUE(LayoutEntryOnScreen(screenLayout, u"Bar", screen.width, screen.height, screen.dpi, &screenBar));
    EXPECT_LE(menuBox.bottom, screenBar.top);
    EXPECT_GE(menuBox.top, s(26));
    EXPECT_GE(menuBox.left, 0);
    EXPECT_LE(menuBox.right, screen.width);
  };
  ASSERT_TRUE(Call("key softkey2"));
  Shot(name + "_3a_page_menu");
  menuInWorkArea(u"WeatherMenu", u"Weather");
  ASSERT_TRUE(Call(TapEntry(u"WeatherMenu", u"Item1001", screen.width, screen.height, screen.dpi)));
  Shot(name + "_3b_sources");
  ASSERT_TRUE(Call("key softkey1"));  // Done
  EXPECT_EQ(Shot(name + "_3c_page_from_sources", screen.page).Hash(), screen.page);
  ASSERT_TRUE(Call("key softkey1"));  // the cities
  const Picture cities = Shot(name + "_4_cities", screen.cities);
  EXPECT_EQ(cities.Hash(), screen.cities);
  EXPECT_TRUE(IsBar(cities.At(screen.width - s(2), barMiddle))) << std::hex << cities.At(screen.width - s(2), barMiddle);
  ASSERT_TRUE(Call("key softkey2"));
  Shot(name + "_4a_cities_menu");
  menuInWorkArea(u"CitiesMenu", u"City");
  ASSERT_TRUE(Call("key back"));
  EXPECT_EQ(Shot(name + "_4b_cities_again", screen.cities).Hash(), screen.cities);

  // Held, Berlin's row opens its menu, which keeps above the bar.
  RECT row{}, box{}, bar{};
  ASSERT_TRUE(LayoutEntryOnScreen(u"City", u"City0", screen.width, screen.height, screen.dpi, &row));
  ASSERT_TRUE(LayoutEntryOnScreen(u"CityMenu", u"Box", screen.width, screen.height, screen.dpi, &box));
  ASSERT_TRUE(LayoutEntryOnScreen(u"City", u"Bar", screen.width, screen.height, screen.dpi, &bar));
  EXPECT_EQ(bar.bottom, screen.height);
  EXPECT_LT(box.bottom, bar.top);
  EXPECT_GT(box.top, s(26));
  ASSERT_TRUE(Call("pen down " + Centre(row)));
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  ASSERT_TRUE(Call("pen up " + Centre(row)));
  EXPECT_EQ(Shot(name + "_5_city_menu", screen.menu).Hash(), screen.menu);
  // Back closes the menu alone: the City screen as it was, but for the held row, still chosen.
  ASSERT_TRUE(Call("key back"));
  const Picture again = Shot(name + "_6_cities_again");
  int changed = 0, changedOutsideRow = 0;
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x) {
      if (again.At(x, y) == cities.At(x, y)) continue;
      ++changed;
      changedOutsideRow += !PtInRect(&row, POINT{x, y});
    }
  EXPECT_GT(changed, 0);
  EXPECT_EQ(changedOutsideRow, 0);

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitExit(nimbra), 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, NimbraScreensTest,
                         ::testing::Values(
                             ScreenCase{"Vga", 480, 640, 192, 4554358461772709203ull, 15988034367233468572ull, 2415021969958515461ull,
                                        7859016137934876962ull},
                             ScreenCase{"Qvga", 240, 320, 96, 4495658270078390141ull, 17551379845499808731ull, 2415810083868663102ull,
                                        487199832672920007ull},
                             ScreenCase{"VgaLandscape", 640, 480, 192, 15764228230547359438ull, 7653918396590846492ull,
                                        6616759382347124789ull, 10875550281300255615ull},
                             ScreenCase{"QvgaLandscape", 320, 240, 96, 9862855779446854486ull, 5958579456770274883ull,
                                        11242182649750092078ull, 12720784443795920400ull},
                             ScreenCase{"VgaSquare", 480, 480, 192, 16440083853005112014ull, 5726761575225442295ull,
                                        13806546262765955845ull, 15104324732720814114ull},
                             ScreenCase{"Square", 240, 240, 96, 17018566816411155342ull, 14739875135720113956ull, 6393783675781631294ull,
                                        860608421828801692ull},
                             ScreenCase{"MiddleSquare", 320, 320, 128, 11927556469548622783ull, 18261298078063868884ull,
                                        17741187299835107250ull, 1415290154411687263ull},
                             ScreenCase{"SmallSquare", 320, 320, 131, 15346217142639801202ull, 10700698632666990257ull,
                                        13713238806942731741ull, 4586522093606298629ull},
                             ScreenCase{"Tall", 480, 800, 192, 16316756062908384165ull, 8405388009092460720ull, 7195611779682990853ull,
                                        3825782725561676066ull, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qor::test
