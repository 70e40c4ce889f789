// The globe: opened from the page, turned, its options and its sky's layers, and back.
//
// Each journey runs on a staged device (journey_device.h) driven through the screen program's
// pen and keys; the device's clock is the real one.
#include "journey_steps.h"
#include "layout_entries.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace qor::test {
namespace {

class GlobeJourneys : public JourneySteps {};

// The globe and back: opened from the page's menu on the city, with the sky of the
// local layer server and its frame's date; spun; its options (night, tour) and its sky's layer
// chosen from its menu and stored; Back leaves it for the page. The sky steps through its frames
// while the globe shows, so the screen never rests there: the journey looks at it as it is, until
// what it waits for shows.
TEST_F(GlobeJourneys, TheGlobesKeysLeadToItsOptionsAndBack) {
  JourneyOptions options;
  options.startNimbra = false;
  ASSERT_TRUE(StartStaged(options));
  WriteSetting(u"Globe Options", 2);  // the sky, no night, no tour
  WriteSetting(u"Globe Weather", 0);  // clouds
  ASSERT_NE(StartProgram(), nullptr);
  RECT frame{}, date{}, bar{}, menu{}, panel{};
  ASSERT_TRUE(LayoutEntryOnScreen(u"Globe", u"Globe", width_, height_, dpi_, &frame));
  ASSERT_TRUE(LayoutEntryOnScreen(u"Globe", u"FrameDate", width_, height_, dpi_, &date));
  ASSERT_TRUE(LayoutEntryOnScreen(u"Globe", u"Bar", width_, height_, dpi_, &bar));
  ASSERT_TRUE(LayoutEntryOnScreen(u"GlobeMenu", u"Box", width_, height_, dpi_, &menu));
  const auto whole = [&](const Picture& shot) { return shot.width == width_ && shot.height == height_; };
  // The screen as it is now, once `ready` holds for it (or after 30 seconds).
  const auto glance = [&](const std::string& name, const std::function<bool(const Picture&)>& ready) {
    std::vector<uint8_t> png;
    Picture shot;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    do {
      Picture now;
      std::string reply;
      if (client_.Call("screen", &reply, &png) && DecodePng(png, &now)) shot = now;
    } while (!(whole(shot) && ready(shot)) && std::chrono::steady_clock::now() < deadline);
    Keep(png, "journey_" + name + ".png");
    return shot;
  };
  const int cx = (frame.left + frame.right) / 2, cy = (frame.top + frame.bottom) / 2;
  const RECT middle{cx - S(5), cy - S(5), cx + S(5), cy + S(5)};
  // The city's marker: yellow while the globe shows the city, red once the globe has shown it.
  const auto markerAtMiddle = [&](const Picture& shot) {
    int n = 0;
    for (int y = middle.top; y < middle.bottom && whole(shot); ++y)
      for (int x = middle.left; x < middle.right; ++x) {
        const COLORREF c = shot.At(x, y);
        n += GetRValue(c) > 200 && GetBValue(c) < 90;
      }
    return n >= S(5) * S(5);
  };
  // The frame's date ("Sun, Dec 13, 2026 1:00 PM") reaches further right than the layer's name
  // ("Satellite Image") shown while no frame has come.
  const RECT dateStart{date.left, date.top, date.left + S(60), date.bottom};
  const RECT dateEnd{date.left + S(130), date.top, date.left + S(170), date.bottom};
  const auto dated = [&](const Picture& shot) {
    return whole(shot) && CountColour(shot, dateStart, RGB(255, 255, 255), 24) > S(20) &&
           CountColour(shot, dateEnd, RGB(255, 255, 255), 24) > S(10);
  };
  const auto sky = [&](const Picture& shot, int x, int y) {
    if (!whole(shot)) return false;
    const COLORREF c = shot.At(x, y);
    return std::abs(GetRValue(c) - 0x14) < 10 && std::abs(GetGValue(c) - 0x28) < 10 && std::abs(GetBValue(c) - 0x48) < 10;
  };
  const auto covered = [&](const Picture& shot, const RECT& r, COLORREF colour) {
    return whole(shot) && CountColour(shot, r, colour, 24) * 2 > (r.right - r.left) * (r.bottom - r.top);
  };
  const auto menuShown = [&](const Picture& shot) { return covered(shot, menu, RGB(0x20, 0x30, 0x50)); };
  EXPECT_TRUE(sky(Look("globe_page"), S(4), S(230)));

  ASSERT_TRUE(SoftKey(2));
  ASSERT_TRUE(Call(Tap(u"WeatherMenu", u"Item1004")));
  // The globe turns to the city and shows the sky's frame with its date.
  const Picture globe = glance("globe_globe", [&](const Picture& shot) { return markerAtMiddle(shot) && dated(shot); });
  EXPECT_TRUE(markerAtMiddle(globe)) << "the globe did not turn to the city";
  EXPECT_TRUE(dated(globe)) << "no frame date on the screen";
  EXPECT_FALSE(sky(globe, S(4), S(230)));
  // The soft keys' labels in full white: nothing over the globe.
  const auto labelled = [&](const Picture& shot) {
    return whole(shot) && CountColour(shot, RECT{bar.left, bar.top, bar.right, bar.bottom}, RGB(255, 255, 255), 12) > S(40);
  };
  EXPECT_TRUE(labelled(globe)) << "no soft-key labels on the globe";

  // Spun along its equator, the city leaves the middle. The pen is pressed, moved, and lifted only
  // once the globe has turned with it: the program drops a move while more input is queued, so a
  // drag given all at once reaches the globe as a press and a release.
  const std::string row = " " + std::to_string(cy);
  ASSERT_TRUE(Call("pen down " + std::to_string(cx - S(80)) + row));
  ASSERT_TRUE(Call("pen move " + std::to_string(cx - S(40)) + row));
  EXPECT_FALSE(markerAtMiddle(glance("globe_dragged", [&](const Picture& shot) { return !markerAtMiddle(shot); })));
  ASSERT_TRUE(Call("pen move " + std::to_string(cx + S(80)) + row));
  ASSERT_TRUE(Call("pen up " + std::to_string(cx + S(80)) + row));
  EXPECT_FALSE(markerAtMiddle(glance("globe_spun", [&](const Picture& shot) { return !markerAtMiddle(shot); })));

  // The menu's first entry: the globe's options; the night and the tour stored at once. (A
  // second tap queued within a quarter of a second of the first is taken for a bounce of the
  // pen: the second box is tapped once the first one's choice is stored.)
  ASSERT_TRUE(SoftKey(2));
  ASSERT_TRUE(menuShown(glance("globe_menu", menuShown))) << "no menu over the globe";
  ASSERT_TRUE(Call(Tap(u"GlobeMenu", u"Item5001")));
  ASSERT_TRUE(LayoutEntryOnScreen(u"GlobeOptions", u"Panel", width_, height_, dpi_, &panel));
  const auto optionsShown = [&](const Picture& shot) { return covered(shot, panel, RGB(0x10, 0x20, 0x50)); };
  ASSERT_TRUE(optionsShown(glance("globe_options", optionsShown))) << "no globe options";
  ASSERT_TRUE(Call(Tap(u"GlobeOptions", u"Night")));
  EXPECT_TRUE(WaitUntil([&] { return Setting(u"Globe Options") == (1u | 2u); })) << Setting(u"Globe Options");
  ASSERT_TRUE(Call(Tap(u"GlobeOptions", u"Animation")));
  EXPECT_TRUE(WaitUntil([&] { return Setting(u"Globe Options") == (1u | 2u | 4u); })) << Setting(u"Globe Options");
  glance("globe_options_chosen", [](const Picture&) { return true; });
  ASSERT_TRUE(Call("key back"));
  // Its second: the sky's layers; the temperatures, stored as the dialog closes.
  ASSERT_TRUE(SoftKey(2));
  ASSERT_TRUE(menuShown(glance("globe_menu_again", menuShown))) << "no menu over the globe";
  ASSERT_TRUE(Call(Tap(u"GlobeMenu", u"Item5005")));
  ASSERT_TRUE(LayoutEntryOnScreen(u"SkyOptions", u"Panel", width_, height_, dpi_, &panel));
  ASSERT_TRUE(optionsShown(glance("globe_sky", optionsShown))) << "no sky options";
  ASSERT_TRUE(Call(Tap(u"SkyOptions", u"Temperatures")));
  ASSERT_TRUE(Call("key back"));
  EXPECT_TRUE(WaitUntil([&] { return Setting(u"Globe Weather") == 2u; })) << Setting(u"Globe Weather");

  // Back leaves the globe, touring its city under the night now, for the page.
  const auto globeInFront = [&](const Picture& shot) { return labelled(shot) && !sky(shot, S(4), S(230)); };
  EXPECT_TRUE(globeInFront(glance("globe_globe_again", globeInFront))) << "the sky's options did not close";
  ASSERT_TRUE(Call("key back"));
  const Picture page = glance("globe_page_again", [&](const Picture& shot) { return sky(shot, S(4), S(230)); });
  EXPECT_TRUE(sky(page, S(4), S(230))) << "Back did not leave the globe";
  EXPECT_EQ(Front(), ProgramWindow());
}

}  // namespace
}  // namespace qor::test
