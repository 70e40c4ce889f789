// Each screen of Nimbra.exe on the screen shapes it meets: portrait, landscape and square, at 96
// and at 192 dpi, the square screen of 128 dpi and the tall one of 480 x 800. The Weather page, a
// day's details reached by tapping its row, the City screen reached by the soft keys and a city's
// menu held open on it (Back closes it) are pinned by screenshots; every shape's layouts fill the
// screen's width and height (the sky down to the bar) and keep their bar, with its soft keys'
// labels, at its foot, and the menu above it; a scroll cue says where more follows.
#include "layout_entries.h"
#include "nimbra_device.h"

#include <win/window.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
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
  // The sky reaches down to the bar, whatever the screen's height.
  const COLORREF low = page.At(s(4), screen.height - s(24) - s(3));
  EXPECT_GT(GetBValue(low), 0x30) << std::hex << low;
  // Where the page holds more than the screen shows, a cue along its right edge says so.
  const int cueX = screen.width - 1, cueTop = s(26) + s(2), cueBottom = screen.height - s(24) - s(2);
  EXPECT_EQ(HasScrollCue(page, cueX, cueTop, cueBottom), screen.pageScrolls);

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
  EXPECT_EQ(HasScrollCue(details, cueX, cueTop, cueBottom), screen.detailsScrolls);

  ASSERT_TRUE(Call("key softkey1"));  // Back
  EXPECT_EQ(Shot(name + "_3_page_again", screen.page).Hash(), screen.page);
  ASSERT_TRUE(Call("key softkey1"));  // the cities
  const Picture cities = Shot(name + "_4_cities", screen.cities);
  EXPECT_EQ(cities.Hash(), screen.cities);
  EXPECT_TRUE(IsBar(cities.At(screen.width - s(2), barMiddle))) << std::hex << cities.At(screen.width - s(2), barMiddle);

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
                             ScreenCase{"Vga", 480, 640, 192, 11380020373697279083ull, 322813044054839562ull, 15072702516789972155ull,
                                        9544650925857189544ull},
                             ScreenCase{"Qvga", 240, 320, 96, 16037303630188224570ull, 17018341810071102304ull, 2638468879901622163ull,
                                        2315317117263962700ull},
                             ScreenCase{"VgaLandscape", 640, 480, 192, 350513030118623878ull, 3029652600455429596ull,
                                        1784224038123566603ull, 5111553330428603446ull},
                             ScreenCase{"QvgaLandscape", 320, 240, 96, 8470986358501614313ull, 17661596853701454894ull,
                                        4892437414559882371ull, 1314073141739492646ull},
                             ScreenCase{"VgaSquare", 480, 480, 192, 5339197363242347590ull, 9488154159869511777ull,
                                        1791831650272720059ull, 5227422607746988760ull},
                             ScreenCase{"Square", 240, 240, 96, 3101998963716834001ull, 669966459379639300ull, 11545071891856993683ull,
                                        14574968562105206025ull},
                             ScreenCase{"MiddleSquare", 320, 320, 128, 6951869654597908992ull, 12918499454380591398ull,
                                        18372149654915998087ull, 2183003372235755786ull},
                             ScreenCase{"Tall", 480, 800, 192, 1975120959641790745ull, 11707928439285838226ull, 2244231971494388923ull,
                                        17896423847708872360ull, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qor::test
