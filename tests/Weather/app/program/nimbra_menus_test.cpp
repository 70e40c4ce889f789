// The Weather page's menu, opened by the right soft key: each entry closes the menu and does what
// it says (a fresh forecast asked for on the page, the city's weather sources, the globe turning
// to the city, its name beside it); a tap beside the menu, the key that opened it or Back closes
// it and does nothing.
#include "layout_entries.h"
#include "nimbra_device.h"
#include "wait_until.h"

#include <win/window.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace qor::test {
namespace {

const uint64_t kBerlinPage = 4554358461772709203ull;
const uint64_t kPageMenu = 9144795155160133800ull;  // at the right end of the foot, Update highlighted in the accent
const uint64_t kBerlinSources = 10735070566531604323ull;

using NimbraMenusTest = NimbraDevice;

TEST_F(NimbraMenusTest, ThePagesMenuUpdatesOpensTheSourcesAndTheGlobe) {
  pid_t nimbra = 0;
  const HWND window = StartOnBerlin(&nimbra);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Shot("menu_1_page", kBerlinPage).Hash(), kBerlinPage);
  const auto entry = [](const char16_t* name) { return TapEntry(u"WeatherMenu", name, 480, 640, 192); };

  ASSERT_TRUE(Call("key softkey2"));
  EXPECT_EQ(Shot("menu_2_open", kPageMenu).Hash(), kPageMenu);
  ASSERT_TRUE(Call("tap 240 120"));  // beside the menu
  EXPECT_EQ(Shot("menu_3_closed", kBerlinPage).Hash(), kBerlinPage);
  // The key that opened the menu, or Back, with or without an entry chosen, closes it and does
  // nothing else.
  for (const char* closing : {"softkey2", "back"}) {
    for (const bool chosen : {false, true}) {
      SCOPED_TRACE(std::string(closing) + (chosen ? " with an entry chosen" : ""));
      ASSERT_TRUE(Call("key softkey2"));
      EXPECT_EQ(Shot("menu_3_open_again", kPageMenu).Hash(), kPageMenu);
      if (chosen) {
        ASSERT_TRUE(Call("key down"));
      }
      ASSERT_TRUE(Call(std::string("key ") + closing));
      EXPECT_EQ(Shot("menu_3_closed_by_key", kBerlinPage).Hash(), kBerlinPage);
    }
  }

  ASSERT_TRUE(Call("key softkey2"));
  ASSERT_TRUE(Call(entry(u"Item1003")));  // Update: the page stays
  EXPECT_EQ(Shot("menu_4_updated", kBerlinPage).Hash(), kBerlinPage);

  ASSERT_TRUE(Call("key softkey2"));
  ASSERT_TRUE(Call(entry(u"Item1001")));
  EXPECT_EQ(Shot("menu_5_sources", kBerlinSources).Hash(), kBerlinSources);
  ASSERT_TRUE(Call("key softkey1"));  // Done
  EXPECT_EQ(Shot("menu_6_page_again", kBerlinPage).Hash(), kBerlinPage);

  ASSERT_TRUE(Call("key softkey2"));
  ASSERT_TRUE(Call(entry(u"Item1004")));
  // The globe turns all the time: the screen is never quiet, so it is read as it is, until it has
  // turned Berlin's marker (yellow while chosen) to the middle of the globe's frame.
  // Berlin's name stands beside its marker all along: wherever the name shows at the middle, the
  // marker is there too.
  const auto isBlack = [](COLORREF c) { return GetRValue(c) < 16 && GetGValue(c) < 16 && GetBValue(c) < 16; };
  const auto isMarker = [](COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) > 170 && GetBValue(c) < 90; };
  const auto count = [](const Picture& shot, const RECT& area, auto test) {
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) n += test(shot.At(x, y));
    return n;
  };
  const auto isWhite = [](COLORREF c) { return GetRValue(c) > 240 && GetGValue(c) > 240 && GetBValue(c) > 240; };
  RECT frame{};
  ASSERT_TRUE(LayoutEntryOnScreen(u"Globe", u"Globe", 480, 640, 192, &frame));
  const int cx = (frame.left + frame.right) / 2, cy = (frame.top + frame.bottom) / 2;
  const RECT middleMarker{cx - 10, cy - 10, cx + 10, cy + 10}, nameBesideMiddle{cx + 10, cy - 41, cx + 90, cy - 6};
  std::vector<uint8_t> png;
  Picture globe;
  bool turned = false;
  // A picture read while the globe is being drawn can hold the name but not yet the marker; the
  // name standing at the middle without its marker shows in every picture for as long as it stays.
  bool nameAloneBefore = false;
  WaitUntil(
      [&] {
        if (!Call("screen", nullptr, &png) || !DecodePng(png, &globe)) return false;
        turned = count(globe, middleMarker, isMarker) >= 20;
        const bool nameAlone = !turned && count(globe, nameBesideMiddle, isWhite) >= 20;
        EXPECT_FALSE(nameAlone && nameAloneBefore) << "the name at the middle, the marker elsewhere";
        nameAloneBefore = nameAlone;
        return turned;
      },
      20s, 250ms);
  Keep(png, "menu_7_globe.png");
  EXPECT_TRUE(turned);
  EXPECT_GT(count(globe, nameBesideMiddle, isWhite), 50);  // "Berlin"
  // Space around the globe where the page's sky was.
  EXPECT_TRUE(isBlack(globe.At(20, 80))) << std::hex << globe.At(20, 80);

  PostMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitExit(nimbra), 0);
}

}  // namespace
}  // namespace qor::test
