// The weather page and the screens it leads to, as a person uses them: the soft keys on every
// screen, the cities switched by arrows and flicks, the observation the page asks for.
//
// Each journey runs on a staged device (journey_device.h) driven through the screen program's
// pen and keys; the device's clock is the real one.
#include "journey_steps.h"
#include "layout_entries.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace qor::test {
namespace {

class PageJourneys : public JourneySteps {};

// First start: the page of the Set-up city, and on it and on every screen a pen
// reaches from it the soft keys' labels along the bottom, each label a button: the cities and
// the menu from the page, the way back from the City screen, a day's details and the sources.
TEST_F(PageJourneys, EveryScreenShowsItsSoftKeysLabelsAndATapOnOneActs) {
  ASSERT_TRUE(StartStaged());
  RECT r{};
  const auto labelled = [&](const Picture& shot, const char16_t* document) {
    for (const char16_t* label : {u"LeftText", u"RightText"}) {
      if (!LayoutEntryOnScreen(document, label, width_, height_, dpi_, &r)) return false;
      if (CountColour(shot, r, RGB(255, 255, 255), 12) < S(20)) return false;
    }
    return true;
  };
  // A screen's title, its first letters at the left of its rectangle, where the page shows its
  // condition's picture (the page's temperature, white too, stands at the right).
  const auto titled = [&](const Picture& shot, const char16_t* document) {
    if (!LayoutEntryOnScreen(document, u"Title", width_, height_, dpi_, &r)) return false;
    const RECT start{r.left, r.top, r.left + S(50), r.bottom};
    return CountColour(shot, start, RGB(255, 255, 255), 12) > S(30);
  };
  const Picture page = Look("soft_keys_page");
  EXPECT_TRUE(labelled(page, u"Weather")) << "no soft-key labels on the page";
  EXPECT_FALSE(titled(page, u"City"));

  ASSERT_TRUE(Call(Tap(u"Weather", u"LeftText")));  // "Cities"
  const Picture cities = Look("soft_keys_cities");
  EXPECT_TRUE(titled(cities, u"City")) << "a tap on the page's left label did not open the cities";
  EXPECT_TRUE(labelled(cities, u"City"));
  ASSERT_TRUE(Call(Tap(u"City", u"LeftText")));  // "Back"
  EXPECT_FALSE(titled(Look("soft_keys_page_again"), u"City"));

  ASSERT_TRUE(Call(Tap(u"Weather", u"RightText")));  // "Menu"
  ASSERT_TRUE(LayoutEntryOnScreen(u"WeatherMenu", u"Box", width_, height_, dpi_, &r));
  const Picture menu = Look("soft_keys_menu");
  EXPECT_GT(CountColour(menu, r, RGB(0x20, 0x30, 0x50), 10), (r.right - r.left) * (r.bottom - r.top) / 2)
      << "a tap on the page's right label did not open its menu";
  ASSERT_TRUE(Call(Tap(u"WeatherMenu", u"Item1001")));  // the weather sources
  const Picture sources = Look("soft_keys_sources");
  EXPECT_TRUE(titled(sources, u"WeatherSources"));
  ASSERT_TRUE(LayoutEntryOnScreen(u"WeatherSources", u"DoneText", width_, height_, dpi_, &r));
  EXPECT_GT(CountColour(sources, r, RGB(255, 255, 255), 12), S(20));
  ASSERT_TRUE(Call(Tap(u"WeatherSources", u"DoneText")));

  ASSERT_TRUE(Call("tap " + std::to_string(S(120)) + " " + std::to_string(S(145))));  // the first day's row
  const Picture details = Look("soft_keys_details");
  EXPECT_TRUE(labelled(details, u"WeatherDetails")) << "no soft-key labels on the details";
  ASSERT_TRUE(Call(Tap(u"WeatherDetails", u"LeftText")));  // "Back"
  EXPECT_TRUE(labelled(Look("soft_keys_page_at_last"), u"Weather"));
}

// The weather page: the arrows and flicks across the page move between the three
// cities (a flick lands on the page the arrow shows, with no row left highlighted under the pen);
// a city's details, scrolled, still take a tap on their Back, and its sources screen one on Done.
TEST_F(PageJourneys, ArrowsAndFlicksSwitchCitiesAndScrolledScreensKeepTheirButtons) {
  JourneyOptions options;
  options.setupCities = {"DE:Berlin", "FR:Paris", "JP:Tokyo"};
  ASSERT_TRUE(StartStaged(options));
  const RECT below{0, S(26), width_, height_};  // all but the task bar and its clock
  const std::string y = std::to_string(S(200));
  auto flick = [&](int from, int to) {
    return Call("drag " + std::to_string(S(from)) + " " + y + " " + std::to_string(S(to)) + " " + y + " 6") &&
           Call("idle 300 10000");
  };
  // A screen to compare with later: once it has left `before` (a screen switched away from) and
  // two looks in a row agree on it (what the program paints comes in frames of a transition).
  auto settled = [&](const std::string& name, const Picture* before) {
    Picture last;
    return LookWhen(name, [&](const Picture& shot) {
      const bool done = (!before || !SameIn(shot, *before, below)) && last.width != 0 && SameIn(shot, last, below);
      last = shot;
      return done;
    });
  };
  // The screen once it shows `expected`, for the check that follows.
  auto showing = [&](const std::string& name, const Picture& expected) {
    return LookWhen(name, [&](const Picture& shot) { return SameIn(shot, expected, below); });
  };
  const Picture berlin = settled("switch_page_berlin", nullptr);
  ASSERT_TRUE(Call("key right"));
  const Picture paris = settled("switch_page_paris", &berlin);
  ASSERT_TRUE(Call("key right"));
  const Picture tokyo = settled("switch_page_tokyo", &paris);
  EXPECT_FALSE(SameIn(berlin, paris, below));
  EXPECT_FALSE(SameIn(paris, tokyo, below));
  ASSERT_TRUE(Call("key left"));
  EXPECT_TRUE(SameIn(showing("switch_page_paris_by_left", paris), paris, below)) << "the left arrow did not go back to Paris";
  ASSERT_TRUE(Call("key left"));
  EXPECT_TRUE(SameIn(showing("switch_page_berlin_by_left", berlin), berlin, below)) << "the left arrow did not go back to Berlin";

  // Flicks: towards the left shows the next city, towards the right the one before.
  ASSERT_TRUE(flick(200, 40));
  EXPECT_TRUE(SameIn(showing("switch_flicked_to_paris", paris), paris, below)) << "a flick to the left did not show Paris";
  ASSERT_TRUE(flick(200, 40));
  EXPECT_TRUE(SameIn(showing("switch_flicked_to_tokyo", tokyo), tokyo, below)) << "a flick to the left did not show Tokyo";
  ASSERT_TRUE(flick(40, 200));
  EXPECT_TRUE(SameIn(showing("switch_flicked_back_to_paris", paris), paris, below)) << "a flick to the right did not show Paris";
  ASSERT_TRUE(flick(40, 200));
  EXPECT_TRUE(SameIn(showing("switch_flicked_back_to_berlin", berlin), berlin, below)) << "a flick to the right did not show Berlin";

  // The page dragged up by the pen and back down: it scrolls and no row stays highlighted.
  {
    const std::string x = std::to_string(width_ / 2);
    ASSERT_TRUE(Call("pen down " + x + " " + std::to_string(S(220))));
    for (int at = 210; at >= 120; at -= 10) ASSERT_TRUE(Call("pen move " + x + " " + std::to_string(S(at))));
    ASSERT_TRUE(Call("pen up " + x + " " + std::to_string(S(120))));
    settled("switch_page_dragged_up", &berlin);
    ASSERT_TRUE(Call("pen down " + x + " " + std::to_string(S(120))));
    for (int at = 130; at <= 300; at += 10) ASSERT_TRUE(Call("pen move " + x + " " + std::to_string(S(at))));
    ASSERT_TRUE(Call("pen up " + x + " " + std::to_string(S(300))));
    EXPECT_TRUE(SameIn(showing("switch_page_dragged_back", berlin), berlin, below)) << "the page dragged back is not as it was";
  }

  // The first day's details, scrolled down by the pen, then their Back as painted.
  ASSERT_TRUE(Call("tap " + std::to_string(width_ / 2) + " " + std::to_string(S(145))));
  const Picture details = settled("switch_details", &berlin);
  EXPECT_FALSE(SameIn(details, berlin, below));
  const std::string x = std::to_string(width_ / 2);
  ASSERT_TRUE(Call("pen down " + x + " " + std::to_string(S(220))));
  for (int at = 210; at >= 60; at -= 10) ASSERT_TRUE(Call("pen move " + x + " " + std::to_string(S(at))));
  ASSERT_TRUE(Call("pen up " + x + " " + std::to_string(S(60))));
  const Picture scrolled = settled("switch_details_scrolled", &details);
  EXPECT_FALSE(SameIn(scrolled, details, below)) << "the details did not scroll";
  ASSERT_TRUE(Call(Tap(u"WeatherDetails", u"Left")));
  EXPECT_TRUE(SameIn(showing("switch_page_after_details", berlin), berlin, below)) << "Back of the scrolled details did not lead to the page";

  // The details again, their sources, and the sources' Done as painted.
  ASSERT_TRUE(Call("tap " + std::to_string(width_ / 2) + " " + std::to_string(S(145))));
  settled("switch_details_again", &berlin);
  ASSERT_TRUE(Call(Tap(u"WeatherDetails", u"Right")));
  const Picture sources = settled("switch_sources", &details);
  EXPECT_FALSE(SameIn(sources, details, below));
  ASSERT_TRUE(Call(Tap(u"WeatherSources", u"Done")));
  EXPECT_TRUE(SameIn(showing("switch_details_after_sources", details), details, below)) << "Done of the sources did not lead to the details";
}

// Observations from the local observation server, two hours old: the page shows
// them, asks for a newer one, and asks once per cause: once with none at hand, then once for each
// old observation that arrived, never twice for the same one at every arrival. The server makes
// each observation two hours before the moment it serves it and the device's clock runs, so an
// answer served after a minute turned brings another old observation: a new cause.
TEST_F(PageJourneys, AnOldObservationIsAskedForOnce) {
  JourneyOptions options;
  options.setupCities = {"DE:Berlin", "FR:Paris"};
  options.observationAge = 120;
  ASSERT_TRUE(StartStaged(options));
  const DWORD berlin = StoredFavourites().front();
  const std::string path = "/weather/data/current/cur" + std::to_string(berlin) + ".xml";
  // The observation time ("yyyymmdd hhmm") of each answer to a request for Berlin's observation.
  auto served = [&] {
    std::vector<std::string> times;
    for (const std::string& line : ObservationRequests())
      if (line.size() > path.size() && line.compare(0, path.size() + 1, path + " ") == 0) times.push_back(line.substr(path.size() + 1));
    return times;
  };
  // Each request after the first was caused by the observation the answer before it brought: no
  // observation may cause two, so the times of all answers but the last differ from each other.
  auto causes = [](const std::vector<std::string>& times) {
    std::string text;
    for (const std::string& time : times) text += " [" + time + "]";
    return text;
  };
  auto eachCauseOnce = [](const std::vector<std::string>& times) {
    if (times.empty()) return true;
    const std::set<std::string> distinct(times.begin(), times.end() - 1);
    return distinct.size() == times.size() - 1;
  };
  // The first answer, two hours old, is itself a cause: the page asks again once it arrives.
  ASSERT_TRUE(WaitUntil([&] { return served().size() >= 2; })) << "asked for Berlin's observation:" << causes(served());
  // Once the screen has been quiet for a second, the arrivals and the requests they cause are over.
  ASSERT_TRUE(Call("idle 1000 20000"));
  const std::vector<std::string> settled = served();
  EXPECT_TRUE(eachCauseOnce(settled)) << "asked again for an observation it had asked about:" << causes(settled);
  // Another city and back is no new cause either.
  ASSERT_TRUE(Call("key right"));
  ASSERT_TRUE(Call("key left"));
  ASSERT_TRUE(Call("idle 1000 20000"));
  const std::vector<std::string> after = served();
  EXPECT_TRUE(eachCauseOnce(after)) << "asked again for an observation it had asked about:" << causes(after);
  Look("observation");
}

}  // namespace
}  // namespace qor::test
