/*
 * Checks that ParseLaunchCommandLine turns a command line into a LAUNCH_REQUEST: a mode chosen by
 * the verb, a city and day from "Select", a meeting number, and the panel and no-show flags. Also
 * checks which modes LaunchShowsWeatherPage treats as the weather page. The verb table is a
 * parameterised test, and each row is checked field by field.
 */
#include "program/launch_command.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// These are the expected request fields for one line. A city or day of -1 means none was selected.
struct Case {
  const char16_t* line;
  INT32 mode;
  INT32 cityId;
  INT32 day;
  bool panel;
  bool noShow;
};

class LaunchCommandTest : public ::testing::TestWithParam<Case> {};

TEST_P(LaunchCommandTest, ReadsModeCityDayAndFlags) {
  const Case& c = GetParam();
  const LAUNCH_REQUEST request = ParseLaunchCommandLine(c.line);
  EXPECT_EQ(request.mode, c.mode);
  EXPECT_EQ(request.selectCityId, c.cityId);
  EXPECT_EQ(request.selectDay, c.day);
  EXPECT_EQ(request.panel, c.panel);
  EXPECT_EQ(request.noShow, c.noShow);
}

// Some verbs match only as written (AddCity, Configure), others in any case (meeting, time).
// "Times" gives mode 0, so the whole word must match. "Select" needs two numbers that fit in
// INT32. "-noshow" counts anywhere in the line, in any case. Tests are named Line<index>.
INSTANTIATE_TEST_SUITE_P(
    Verbs, LaunchCommandTest,
    ::testing::Values(Case{u"", 0, -1, -1, false, false}, Case{u"AddCity", 1, -1, -1, false, false},
                      Case{u"addcity", 0, -1, -1, false, false},  // the verb is case-sensitive
                      Case{u"Configure", 2, -1, -1, false, false}, Case{u"configure", 0, -1, -1, false, false},
                      Case{u"meeting 17", 3, -1, -1, false, false}, Case{u"Meeting 17", 3, -1, -1, false, false},
                      Case{u"meeting", 0, -1, -1, false, false}, Case{u"time", 4, -1, -1, false, false},
                      Case{u"TIME", 4, -1, -1, false, false}, Case{u"Time", 4, -1, -1, false, false},
                      Case{u"Times", 0, -1, -1, false, false}, Case{u"Trips", 5, -1, -1, false, false},
                      Case{u"flightsearch", 6, -1, -1, false, false}, Case{u"GAME", 7, -1, -1, false, false},
                      Case{u"DozePanel", 0, -1, -1, true, false}, Case{u"defaultcity", 8, -1, -1, false, false},
                      Case{u"Select 1000000001 2", 0, 1000000001, 2, false, false},
                      Case{u"Select 12 -1", 0, 12, -1, false, false},
                      Case{u"Select 12", 0, -1, -1, false, false},   // one number: neither selects nor DefaultCity
                      Case{u"select 12 3", 0, -1, -1, false, false},  // "Select" is read as written
                      Case{u"Select x 3", 0, -1, -1, false, false},
                      Case{u"Select 99999999999 1", 0, -1, -1, false, false},  // does not fit
                      Case{u"-noshow", 0, -1, -1, false, true}, Case{u"Run -NoShow now", 0, -1, -1, false, true}),
    [](const ::testing::TestParamInfo<Case>& info) { return "Line" + std::to_string(info.index); });

TEST(LaunchCommandTest, MeetingKeepsItsNumber) {
  // The meeting number is unsigned, so 4000000000, beyond INT32, is kept whole. A null line gives
  // the normal mode.
  EXPECT_EQ(ParseLaunchCommandLine(u"meeting 4000000000").meeting, 4000000000u);
  EXPECT_EQ(ParseLaunchCommandLine(nullptr).mode, LAUNCH_NORMAL);
}

TEST(LaunchCommandTest, WeatherPageModes) {
  for (INT32 mode : {0, 4, 5, 6, 7, 8}) EXPECT_TRUE(LaunchShowsWeatherPage(mode)) << mode;
  for (INT32 mode : {1, 2, 3}) EXPECT_FALSE(LaunchShowsWeatherPage(mode)) << mode;
}

}  // namespace
