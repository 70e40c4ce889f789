// TZ rules of the time-zone database as the device's time-zone blocks.
#include "posix_tz_rule.h"

#include <gtest/gtest.h>

namespace {

// Stops at the first zero WCHAR and casts each unit to char, which keeps ASCII names such as
// "CEST" unchanged.
std::string Name(const WCHAR (&name)[32]) {
  std::string out;
  for (const WCHAR* c = name; *c; ++c) out += static_cast<char>(*c);
  return out;
}

TEST(PosixTzRule, ZonesWithAndWithoutDaylightSaving) {
  struct Case {
    const char* rule;
    LONG bias, daylightBias;
    WORD startMonth, startWeek, startDay, startHour, endMonth, endWeek, endDay, endHour;
    const char *standard, *daylight;
  };
  // Biases are minutes west of UTC, so "CET-1" gives -60; "LHST-10:30LHDT-11" gives a daylight
  // bias of -30. A rule without an /hour starts at 2, week 5 means the last week, and a rule
  // without daylight saving leaves every date field and the daylight bias at 0.
  const Case cases[] = {
      {"CET-1CEST,M3.5.0,M10.5.0/3", -60, -60, 3, 5, 0, 2, 10, 5, 0, 3, "CET", "CEST"},
      {"EST5EDT,M3.2.0,M11.1.0", 300, -60, 3, 2, 0, 2, 11, 1, 0, 2, "EST", "EDT"},
      {"AEST-10AEDT,M10.1.0,M4.1.0/3", -600, -60, 10, 1, 0, 2, 4, 1, 0, 3, "AEST", "AEDT"},
      {"<+0330>-3:30", -210, 0, 0, 0, 0, 0, 0, 0, 0, 0, "+0330", ""},
      {"IST-5:30", -330, 0, 0, 0, 0, 0, 0, 0, 0, 0, "IST", ""},
      {"<-01>1<+00>,M3.5.0/0,M10.5.0/1", 60, -60, 3, 5, 0, 0, 10, 5, 0, 1, "-01", "+00"},
      // Past midnight: Thursday 26:00 is Friday 02:00.
      {"IST-2IDT,M3.4.4/26,M10.5.0", -120, -60, 3, 4, 5, 2, 10, 5, 0, 2, "IST", "IDT"},
      // Before midnight: Sunday -1:00 is Saturday 23:00.
      {"<-02>2<-01>,M3.5.0/-1,M10.5.0/0", 120, -60, 3, 5, 6, 23, 10, 5, 0, 0, "-02", "-01"},
      {"LHST-10:30LHDT-11,M10.1.0,M4.1.0", -630, -30, 10, 1, 0, 2, 4, 1, 0, 2, "LHST", "LHDT"},
  };
  for (const Case& c : cases) {
    const auto zone = ZoneInfoFromPosixRule(c.rule);
    // ASSERT rather than EXPECT, so a rule that fails to parse stops before `zone` is
    // dereferenced.
    ASSERT_TRUE(zone) << c.rule;
    EXPECT_EQ(zone->Bias, c.bias) << c.rule;
    // The standard offset is carried wholly by Bias, so StandardBias stays 0.
    EXPECT_EQ(zone->StandardBias, 0) << c.rule;
    EXPECT_EQ(zone->DaylightBias, c.daylightBias) << c.rule;
    EXPECT_EQ(zone->DaylightDate.wMonth, c.startMonth) << c.rule;
    EXPECT_EQ(zone->DaylightDate.wDay, c.startWeek) << c.rule;
    EXPECT_EQ(zone->DaylightDate.wDayOfWeek, c.startDay) << c.rule;
    EXPECT_EQ(zone->DaylightDate.wHour, c.startHour) << c.rule;
    EXPECT_EQ(zone->StandardDate.wMonth, c.endMonth) << c.rule;
    EXPECT_EQ(zone->StandardDate.wDay, c.endWeek) << c.rule;
    EXPECT_EQ(zone->StandardDate.wDayOfWeek, c.endDay) << c.rule;
    EXPECT_EQ(zone->StandardDate.wHour, c.endHour) << c.rule;
    EXPECT_EQ(Name(zone->StandardName), c.standard) << c.rule;
    EXPECT_EQ(Name(zone->DaylightName), c.daylight) << c.rule;
  }
  // Refused: empty text, a name without an offset, month 13, Julian-day dates, a start without an
  // end, and a one-letter name.
  for (const char* bad : {"", "CET", "CET-1CEST,M13.5.0,M10.5.0", "CET-1CEST,J60,J300", "CET-1CEST,M3.5.0", "x1"})
    EXPECT_FALSE(ZoneInfoFromPosixRule(bad)) << bad;
}

TEST(PosixTzRule, FooterOfTheInstalledZoneFiles) {
  // Depends on the host's installed zone files; the expected text is the rule after the file's
  // last newline-framed block.
  EXPECT_EQ(ReadTzifFooter("/usr/share/zoneinfo/Europe/Berlin"), "CET-1CEST,M3.5.0,M10.5.0/3");
  // A missing file and a file that is not in TZif form both give "".
  EXPECT_EQ(ReadTzifFooter("/usr/share/zoneinfo/no-such-zone"), "");
  EXPECT_EQ(ReadTzifFooter("/usr/share/zoneinfo/zone.tab"), "");
}

}  // namespace
