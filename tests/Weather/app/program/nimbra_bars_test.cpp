// The bottom bar's buttons of the shipped layouts answer a tap after the screen was dragged: on
// the Weather page, the City screen, a day's details and the weather sources a 40-pixel drag
// leaves every screen whose content fits where it was, moves the page's rows up no further than
// the bar's height, and the bar's button under the pen is the one tapped. Driven through the
// screen program on a 240 x 320 screen, where the bar lies along the foot of the 294-pixel window.
#include "layout_entries.h"
#include "nimbra_device.h"

#include <win/window.h>

#include <gtest/gtest.h>

#include <string>

namespace qor::test {
namespace {

constexpr int kWidth = 240, kHeight = 320, kDpi = 96;

class NimbraBarsTest : public NimbraDevice {
 protected:
  // A drag of 40 pixels up the screen from (x, y), then the screen once quiet.
  Picture DragUp(const std::string& name, int x, int y) {
    EXPECT_TRUE(Call("drag " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x) + " " +
                     std::to_string(y - 40) + " 8"));
    return Shot(name);
  }
  std::string Tap(const char16_t* document, const char16_t* entry) {
    return TapEntry(document, entry, kWidth, kHeight, kDpi);
  }
};

TEST_F(NimbraBarsTest, BarButtonsAnswerATapAfterADrag) {
  UseScreen(kWidth, kHeight, kDpi);
  pid_t nimbra = 0;
  const HWND window = StartOnBerlin(&nimbra);
  ASSERT_NE(window, nullptr);
  const uint64_t page = Shot("bars_1_page").Hash();

  // The page's rows fill its window down to the bar, and room as high as the bar (24 pixels)
  // follows them: a drag brings the last row out from under the bar, every row moving up by
  // those 24 pixels and no further (the scroll cue's thumb, 3 pixels wide at the right edge,
  // moves along its track). Tuesday's row is then where it is drawn.
  const Picture before = Shot("bars_1_page");
  const Picture dragged = DragUp("bars_2_page_dragged", 120, 200);
  int misplaced = 0;
  for (int y = 26; y < 296 - 24; ++y)
    for (int x = 0; x < kWidth - 3; ++x) misplaced += before.At(x, y + 24) != dragged.At(x, y);
  EXPECT_EQ(misplaced, 0);
  ASSERT_TRUE(Call("tap 120 " + std::to_string(145 - 24)));
  const uint64_t details = Shot("bars_3_details").Hash();
  ASSERT_NE(details, page);

  // Details: dragged, Back on the bar returns to the page as it was left.
  DragUp("bars_4_details_dragged", 120, 200);
  ASSERT_TRUE(Call(Tap(u"WeatherDetails", u"Left")));
  EXPECT_EQ(Shot("bars_5_page_from_details", dragged.Hash()).Hash(), dragged.Hash());

  // The City screen: dragged, Back on the bar returns to the page.
  ASSERT_TRUE(Call("key softkey1"));
  const uint64_t cities = Shot("bars_6_cities").Hash();
  ASSERT_NE(cities, page);
  EXPECT_EQ(DragUp("bars_7_cities_dragged", 120, 200).Hash(), cities);
  ASSERT_TRUE(Call(Tap(u"City", u"Left")));
  EXPECT_EQ(Shot("bars_8_page_from_cities", page).Hash(), page);

  // The weather sources from the details: dragged, Done on the bar returns to the details.
  ASSERT_TRUE(Call("tap 120 145"));
  EXPECT_EQ(Shot("bars_9_details_again", details).Hash(), details);
  ASSERT_TRUE(Call("key softkey2"));
  const uint64_t sources = Shot("bars_10_sources").Hash();
  ASSERT_NE(sources, details);
  EXPECT_EQ(DragUp("bars_11_sources_dragged", 120, 150).Hash(), sources);
  ASSERT_TRUE(Call(Tap(u"WeatherSources", u"Done")));
  EXPECT_EQ(Shot("bars_12_details_from_sources", details).Hash(), details);

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitExit(nimbra), 0);
}

}  // namespace
}  // namespace qor::test
