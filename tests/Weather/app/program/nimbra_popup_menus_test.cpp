// The menus the soft-key bar opens stand on the key that opened them: the City screen's Menu key
// (the bar's right half) opens its menu just above the bar, against the screen's right edge, in
// portrait at 96 dpi and in landscape at 192. Opened by the key it shows its first entry
// highlighted; opened by a tap on the bar's button, nothing. On every screen shape the key-opened
// menu stands on the bar and its highlighted entry is legible, and a bar button the keys choose
// takes the same accent. Driven through the screen program.
#include "contrast_ratio.h"
#include "layout_entries.h"
#include "nimbra_device.h"

#include <win/window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>

namespace qor::test {
namespace {

struct MenuScreen {
  const char* name;
  int width, height, dpi;
  int barTop;  // the first row of the soft-key bar (the task bar and the window above it)
  RECT menu;   // the menu's blue, inside its one-pixel frame: 180 x 90 units in all (three entries)
};

void PrintTo(const MenuScreen& screen, std::ostream* out) { *out << screen.name; }

// The menu's own blue, as the 16-bit screen shows it through the box's slight transparency.
bool IsMenuBlue(COLORREF c) {
  return std::abs(GetRValue(c) - 0x20) <= 12 && std::abs(GetGValue(c) - 0x30) <= 12 && std::abs(GetBValue(c) - 0x50) <= 12;
}
int Brightness(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); }

class NimbraPopupMenusTest : public NimbraDevice, public ::testing::WithParamInterface<MenuScreen> {
 protected:
  int S(int units) const { return units * GetParam().dpi / 96; }
  // The rectangle the menu's blue covers on the screen, below the task bar.
  RECT MenuBox(const Picture& shot) const {
    RECT box{shot.width, shot.height, -1, -1};
    for (int y = S(26); y < shot.height; ++y)
      for (int x = 0; x < shot.width; ++x) {
        if (!IsMenuBlue(shot.At(x, y))) continue;
        box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                   std::max<LONG>(box.bottom, y + 1)};
      }
    return box;
  }
  // The brightness of the menu's first and second entries at their right end, where no text is.
  std::pair<int, int> Entries(const Picture& shot) const {
    const RECT& m = GetParam().menu;
    const int x = m.right - S(12);
    return {Brightness(shot.At(x, m.top + S(6 + 13))), Brightness(shot.At(x, m.top + S(6 + 26 + 13)))};
  }
};

TEST_P(NimbraPopupMenusTest, TheMenuKeysMenuStandsOnTheBarAtItsRightEnd) {
  const MenuScreen& screen = GetParam();
  UseScreen(screen.width, screen.height, screen.dpi);
  pid_t nimbra = 0;
  const HWND window = StartOnBerlin(&nimbra);
  ASSERT_NE(window, nullptr);
  Shot(std::string(screen.name) + "_0_page");  // the page drawn, the window taking keys
  ASSERT_TRUE(Call("key softkey1"));  // the City screen, with its bar: Back, Menu
  const Picture cities = Shot(std::string(screen.name) + "_1_cities");

  ASSERT_TRUE(Call("key softkey2"));
  const Picture byKey = Shot(std::string(screen.name) + "_2_menu_by_key");
  const RECT box = MenuBox(byKey);
  EXPECT_EQ(box.left, screen.menu.left);
  EXPECT_EQ(box.top, screen.menu.top);
  EXPECT_EQ(box.right, screen.menu.right);
  EXPECT_EQ(box.bottom, screen.menu.bottom);
  // Its frame's last row lies on the bar's first, its last column is the screen's.
  EXPECT_EQ(box.bottom + 1, screen.barTop) << "the menu stands on the bar";
  EXPECT_EQ(box.right + 1, screen.width) << "at the bar's right end";
  const int middleX = (box.left + box.right) / 2, middleY = (box.top + box.bottom) / 2;
  for (const POINT frame : {POINT{box.left - 1, middleY}, POINT{screen.width - 1, middleY}, POINT{middleX, box.top - 1},
                            POINT{middleX, screen.barTop - 1}})
    EXPECT_GT(Brightness(byKey.At(frame.x, frame.y)), 3 * 150) << "the frame at " << frame.x << "," << frame.y;
  const auto [keyFirst, keySecond] = Entries(byKey);
  EXPECT_GT(keyFirst, keySecond + 60) << "the first entry highlighted";

  // The key closes it again; a tap on the bar's Menu button opens it at the same place, with no
  // entry highlighted.
  ASSERT_TRUE(Call("key softkey2"));
  EXPECT_EQ(Shot(std::string(screen.name) + "_3_closed", cities.Hash()).Hash(), cities.Hash());
  ASSERT_TRUE(Call("tap " + std::to_string(screen.width * 3 / 4) + " " + std::to_string(screen.barTop + S(12))));
  const Picture byPen = Shot(std::string(screen.name) + "_4_menu_by_tap");
  const RECT tapped = MenuBox(byPen);
  EXPECT_TRUE(tapped.left == box.left && tapped.top == box.top && tapped.right == box.right && tapped.bottom == box.bottom)
      << tapped.left << "," << tapped.top << " " << tapped.right << "," << tapped.bottom;
  const auto [penFirst, penSecond] = Entries(byPen);
  EXPECT_EQ(penFirst, penSecond) << "nothing highlighted";
  EXPECT_EQ(penFirst, keySecond);

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitExit(nimbra), 0);
}

// 240 x 320 at 96 dpi: the window 294 high under the 26-pixel task bar, its bar 24 high at its
// foot. 640 x 480 at 192 dpi takes the landscape layouts: the bar 48 high under 380 pixels.
INSTANTIATE_TEST_SUITE_P(Screens, NimbraPopupMenusTest,
                         ::testing::Values(MenuScreen{"portrait_240x320", 240, 320, 96, 296, {61, 207, 239, 295}},
                                           MenuScreen{"landscape_640x480", 640, 480, 192, 432, {281, 253, 639, 431}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The City screen's menu opened by its key on every screen shape the device supports: its first
// entry ("Add city") shows highlighted, in the accent (40, 86, 153) that the platform's own
// pop-up menus highlight with, and its white label reads on it at 4.5:1 or better; the other
// entries keep the menu's blue (32, 48, 80).
struct Shape {
  const char* name;
  int width, height, dpi;
};

void PrintTo(const Shape& shape, std::ostream* out) { *out << shape.name; }

using qor::test::Contrast;

// A colour as the 16-bit screen shows it, within a step of its channels.
bool Near(COLORREF c, int r, int g, int b) {
  return std::abs(GetRValue(c) - r) <= 8 && std::abs(GetGValue(c) - g) <= 4 && std::abs(GetBValue(c) - b) <= 8;
}

// What an entry of the menu shows: its ground (the colour most of it has) and its text (of the
// other colours, the one that stands out most from the ground) with how many pixels have it.
struct EntryLook {
  COLORREF ground = 0;
  COLORREF text = 0;
  int textPixels = 0;
};
EntryLook LookAt(const Picture& shot, const RECT& entry) {
  std::map<COLORREF, int> colours;
  for (int y = entry.top; y < entry.bottom; ++y)
    for (int x = entry.left; x < entry.right; ++x) ++colours[shot.At(x, y)];
  EntryLook look;
  int most = 0;
  for (const auto& [colour, count] : colours)
    if (count > most) most = count, look.ground = colour;
  double best = 1;
  for (const auto& [colour, count] : colours) {
    const double contrast = Contrast(colour, look.ground);
    if (colour != look.ground && contrast > best) best = contrast, look.text = colour, look.textPixels = count;
  }
  return look;
}

class NimbraMenuHighlightTest : public NimbraDevice, public ::testing::WithParamInterface<Shape> {};

TEST_P(NimbraMenuHighlightTest, TheCitiesMenuOpenedByItsKeyHighlightsItsFirstEntryLegibly) {
  const Shape& shape = GetParam();
  UseScreen(shape.width, shape.height, shape.dpi);
  pid_t nimbra = 0;
  const HWND window = StartOnBerlin(&nimbra);
  ASSERT_NE(window, nullptr);
  Shot(std::string(shape.name) + "_highlight_0_page");
  ASSERT_TRUE(Call("key softkey1"));  // the City screen
  const Picture cities = Shot(std::string(shape.name) + "_highlight_1_cities");
  ASSERT_TRUE(Call("key softkey2"));  // its menu
  const Picture menu = Shot(std::string(shape.name) + "_highlight_2_menu_by_key");

  // The menu stands on the soft-key bar, which runs along the screen's foot (seen before the menu
  // dims the screen under it).
  RECT bar{}, box{};
  ASSERT_TRUE(LayoutEntryOnScreen(u"City", u"Bar", shape.width, shape.height, shape.dpi, &bar));
  ASSERT_TRUE(LayoutEntryOnScreen(u"CitiesMenu", u"Box", shape.width, shape.height, shape.dpi, &box));
  EXPECT_GE(bar.bottom, shape.height) << "the bar ends " << bar.bottom - shape.height << " pixels past the foot";
  EXPECT_LE(bar.bottom - shape.height, 1) << "the bar ends " << bar.bottom - shape.height << " pixels past the foot";
  EXPECT_EQ(box.bottom, bar.top);
  const COLORREF foot = cities.At(2, shape.height - 1);
  EXPECT_TRUE(Near(foot, 0x0C, 0x13, 0x30)) << "the bar's blue at the foot: " << std::hex << foot;

  RECT entries[3]{};
  const char16_t* const names[3] = {u"Item2000", u"Item1003", u"Item1001"};  // Add city, Update all, Options
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(LayoutEntryOnScreen(u"CitiesMenu", names[i], shape.width, shape.height, shape.dpi, &entries[i]));
  const EntryLook first = LookAt(menu, entries[0]);
  EXPECT_TRUE(Near(first.ground, 40, 86, 153)) << "the first entry's ground " << std::hex << first.ground;
  for (int i = 1; i < 3; ++i) {
    const EntryLook other = LookAt(menu, entries[i]);
    EXPECT_TRUE(Near(other.ground, 32, 48, 80)) << "entry " << i << "'s ground " << std::hex << other.ground;
  }
  // The label: white, drawn (more than a few pixels of it), reading on the highlight.
  const int scale = shape.dpi * shape.dpi / (96 * 96);
  EXPECT_GT(first.textPixels, 20 * scale) << "no label on the first entry";
  EXPECT_TRUE(Near(first.text, 255, 255, 255)) << std::hex << first.text;
  EXPECT_GE(Contrast(first.text, first.ground), 4.5) << std::hex << first.text << " on " << first.ground;

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitExit(nimbra), 0);
}

// Rows chosen by the keys take the same highlight: the Weather page's first row (the header with
// the city's weather now) and the City screen's first city, each on the accent with its white text
// at 4.5:1 or better.
TEST_P(NimbraMenuHighlightTest, RowsChosenByTheKeysReadOnTheAccent) {
  const Shape& shape = GetParam();
  UseScreen(shape.width, shape.height, shape.dpi);
  pid_t nimbra = 0;
  const HWND window = StartOnBerlin(&nimbra);
  ASSERT_NE(window, nullptr);
  const auto s = [&](int units) { return units * shape.dpi / 96; };
  const auto expectLegibleOnAccent = [&](const Picture& shot, const RECT& row, const char* what) {
    const EntryLook look = LookAt(shot, row);
    EXPECT_TRUE(Near(look.ground, 40, 86, 153)) << what << "'s ground " << std::hex << look.ground;
    EXPECT_TRUE(Near(look.text, 255, 255, 255)) << what << "'s text " << std::hex << look.text;
    EXPECT_GE(Contrast(look.text, look.ground), 4.5) << what;
  };
  Shot(std::string(shape.name) + "_rows_0_page");
  ASSERT_TRUE(Call("key down"));  // the header
  const Picture header = Shot(std::string(shape.name) + "_rows_1_header_chosen");
  // the header's place, 96 units under the task bar; its separator at the foot left out
  expectLegibleOnAccent(header, RECT{0, s(26), shape.width - s(4), s(26 + 90)}, "the header");

  ASSERT_TRUE(Call("key softkey1"));  // the City screen
  ASSERT_TRUE(Call("key down"));      // Berlin
  const Picture cities = Shot(std::string(shape.name) + "_rows_2_city_chosen");
  RECT row{};
  ASSERT_TRUE(LayoutEntryOnScreen(u"City", u"City0", shape.width, shape.height, shape.dpi, &row));
  expectLegibleOnAccent(cities, row, "Berlin's row");

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitExit(nimbra), 0);
}

// The details screen's keys run past its last row onto the bar's "Sources" button: chosen, it
// takes the accent as the rows before it do (not the layout engine's grey wash), its white label
// reading on it at 4.5:1 or better.
TEST_P(NimbraMenuHighlightTest, TheDetailsSourcesButtonChosenByTheKeysTakesTheAccent) {
  const Shape& shape = GetParam();
  UseScreen(shape.width, shape.height, shape.dpi);
  pid_t nimbra = 0;
  const HWND window = StartOnBerlin(&nimbra);
  ASSERT_NE(window, nullptr);
  const auto s = [&](int units) { return units * shape.dpi / 96; };
  Shot(std::string(shape.name) + "_details_0_page");
  ASSERT_TRUE(Call("tap " + std::to_string(s(120)) + " " + std::to_string(s(145))));  // Tuesday's details
  const Picture details = Shot(std::string(shape.name) + "_details_1_opened");
  RECT sources{};
  ASSERT_TRUE(LayoutEntryOnScreen(u"WeatherDetails", u"Right", shape.width, shape.height, shape.dpi, &sources));
  sources.right = std::min<LONG>(sources.right, shape.width);
  const COLORREF bar = LookAt(details, sources).ground;
  ASSERT_TRUE(Near(bar, 0x0C, 0x13, 0x30)) << "the bar's blue under Sources: " << std::hex << bar;
  // Down, row by row, until the button is chosen.
  Picture chosen;
  bool reached = false;
  for (int step = 1; step <= 8 && !reached; ++step) {
    ASSERT_TRUE(Call("key down"));
    chosen = Shot(std::string(shape.name) + "_details_2_down_" + std::to_string(step));
    reached = LookAt(chosen, sources).ground != bar;
  }
  ASSERT_TRUE(reached) << "the keys never reach Sources";
  const EntryLook look = LookAt(chosen, sources);
  EXPECT_TRUE(Near(look.ground, 40, 86, 153)) << "Sources' ground " << std::hex << look.ground;
  EXPECT_TRUE(Near(look.text, 255, 255, 255)) << "Sources' label " << std::hex << look.text;
  EXPECT_GE(Contrast(look.text, look.ground), 4.5);

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitExit(nimbra), 0);
}

// The shapes the device supports: portrait, landscape and square at 96 and 192 dpi, the square
// screen of 131 dpi and the tall one.
INSTANTIATE_TEST_SUITE_P(Shapes, NimbraMenuHighlightTest,
                         ::testing::Values(Shape{"Qvga", 240, 320, 96}, Shape{"Vga", 480, 640, 192},
                                           Shape{"QvgaLandscape", 320, 240, 96}, Shape{"VgaLandscape", 640, 480, 192},
                                           Shape{"Square", 240, 240, 96}, Shape{"VgaSquare", 480, 480, 192},
                                           Shape{"MiddleSquare", 320, 320, 131}, Shape{"Tall", 480, 800, 192}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qor::test
