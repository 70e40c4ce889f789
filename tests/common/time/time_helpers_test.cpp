// Date arithmetic and daylight-saving transitions in a northern and a southern zone.
#include "time/time_helpers.h"

#include "system_time.h"

#include <gtest/gtest.h>

namespace {

using qor::test::SystemTimeAt;
using qor::test::TransitionRule;

std::string Text(const SYSTEMTIME& t) {
  char buffer[40];
  snprintf(buffer, sizeof buffer, "%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
           t.wSecond);
  return buffer;
}

TEST(ZoneTransition, WeekdayRulesInAYear) {
  const struct {
    SYSTEMTIME rule;
    WORD year;
    std::string expected;
  } table[] = {
      {TransitionRule(3, 0, 2, 2), 2009, "2009-03-08 02:00:00"},   // second Sunday of March
      {TransitionRule(3, 0, 1, 2), 2009, "2009-03-01 02:00:00"},   // the first day itself is a Sunday
      {TransitionRule(10, 0, 5, 3), 2009, "2009-10-25 03:00:00"},  // last Sunday of October
      {TransitionRule(12, 0, 5, 1), 2009, "2009-12-27 01:00:00"},  // last Sunday of December: looks into January
      {TransitionRule(2, 6, 5, 0), 2008, "2008-02-23 00:00:00"},   // last Saturday of a leap February
      {TransitionRule(4, 0, 1, 3), 2010, "2010-04-04 03:00:00"},
  };
  for (const auto& r : table) EXPECT_EQ(Text(GetZoneTransitionTime(r.rule, r.year)), r.expected);
}

TEST(ZoneTransition, AbsoluteAndMalformedRulesComeBackAsTheyAre) {
  SYSTEMTIME absolute = SystemTimeAt(2007, 4, 1, 2);
  EXPECT_EQ(Text(GetZoneTransitionTime(absolute, 2009)), "2007-04-01 02:00:00");
  for (SYSTEMTIME bad : {TransitionRule(3, 0, 0, 2), TransitionRule(3, 0, 6, 2), TransitionRule(3, 7, 2, 2),
                         TransitionRule(0, 0, 2, 2), TransitionRule(13, 0, 5, 2)}) {
    SYSTEMTIME got = GetZoneTransitionTime(bad, 2009);
    EXPECT_EQ(got.wYear, 0);
    EXPECT_EQ(got.wMonth, bad.wMonth);
    EXPECT_EQ(got.wDay, bad.wDay);
  }
}

TIME_ZONE_INFORMATION Zone(LONG bias, SYSTEMTIME daylightStart, SYSTEMTIME standardStart) {
  TIME_ZONE_INFORMATION z{};
  z.Bias = bias;
  z.DaylightBias = -60;
  z.DaylightDate = daylightStart;
  z.StandardDate = standardStart;
  return z;
}

TEST(UtcToZoneLocalTime, NorthernZone) {
  // Central Europe: UTC+1, summer time from the last Sunday of March 02:00 to the last Sunday
  // of October 03:00 local time.
  TIME_ZONE_INFORMATION z = Zone(-60, TransitionRule(3, 0, 5, 2), TransitionRule(10, 0, 5, 3));
  EXPECT_EQ(Text(UtcToZoneLocalTime(z, SystemTimeAt(2009, 7, 1, 12))), "2009-07-01 14:00:00");
  EXPECT_EQ(Text(UtcToZoneLocalTime(z, SystemTimeAt(2009, 1, 1, 12))), "2009-01-01 13:00:00");
  EXPECT_EQ(Text(UtcToZoneLocalTime(z, SystemTimeAt(2009, 12, 31, 23, 30))), "2010-01-01 00:30:00");
  // The changes themselves, in UTC: 2009-03-29 01:00 and 2009-10-25 01:00.
  EXPECT_EQ(Text(UtcToZoneLocalTime(z, SystemTimeAt(2009, 3, 29, 0, 59))), "2009-03-29 01:59:00");
  EXPECT_EQ(Text(UtcToZoneLocalTime(z, SystemTimeAt(2009, 3, 29, 1, 1))), "2009-03-29 03:01:00");
  EXPECT_EQ(Text(UtcToZoneLocalTime(z, SystemTimeAt(2009, 10, 25, 0, 59))), "2009-10-25 02:59:00");
  EXPECT_EQ(Text(UtcToZoneLocalTime(z, SystemTimeAt(2009, 10, 25, 1, 1))), "2009-10-25 02:01:00");
}

TEST(UtcToZoneLocalTime, SouthernZone) {
  // Eastern Australia: UTC+10, summer time from the first Sunday of October to the first
  // Sunday of April.
  TIME_ZONE_INFORMATION z = Zone(-600, TransitionRule(10, 0, 1, 2), TransitionRule(4, 0, 1, 3));
  EXPECT_EQ(Text(UtcToZoneLocalTime(z, SystemTimeAt(2009, 1, 15, 0))), "2009-01-15 11:00:00");
  EXPECT_EQ(Text(UtcToZoneLocalTime(z, SystemTimeAt(2009, 7, 15, 0))), "2009-07-15 10:00:00");
  EXPECT_EQ(Text(UtcToZoneLocalTime(z, SystemTimeAt(2009, 12, 15, 0))), "2009-12-15 11:00:00");
}

TEST(UtcToZoneLocalTime, ZoneWithoutRulesOnlyShifts) {
  TIME_ZONE_INFORMATION z{};
  z.Bias = 300;  // UTC-5
  z.DaylightBias = -60;
  EXPECT_EQ(Text(UtcToZoneLocalTime(z, SystemTimeAt(2009, 7, 1, 2))), "2009-06-30 21:00:00");
}

TEST(UnpackDateTime, ClampsEachFieldThenNormalises) {
  EXPECT_EQ(Text(UnpackDateTime(20091345, 256199)), "2009-12-31 23:59:59");
  SYSTEMTIME t = UnpackDateTime(20090708, 90500);
  EXPECT_EQ(Text(t), "2009-07-08 09:05:00");
  EXPECT_EQ(t.wDayOfWeek, 3);  // a Wednesday
  EXPECT_EQ(Text(UnpackDateTime(20090000, 0)), "2009-01-01 00:00:00");
  EXPECT_EQ(UnpackDateTime(999999999, 0).wYear, 9999);
}

TEST(SystemTimeAddMs, AddsThroughFileTime) {
  SYSTEMTIME t = SystemTimeAt(2009, 12, 31, 23, 59, 59);
  SystemTimeAddMs(&t, 1000);
  EXPECT_EQ(Text(t), "2010-01-01 00:00:00");
  EXPECT_EQ(t.wDayOfWeek, 5);
  SystemTimeAddMs(&t, -86400000LL * 365);
  EXPECT_EQ(Text(t), "2009-01-01 00:00:00");
  SYSTEMTIME zero{};
  zero.wHour = 5;
  SystemTimeAddMs(&zero, 1000);
  EXPECT_EQ(zero.wSecond, 0);  // a time without a year is left alone
  SYSTEMTIME impossible = SystemTimeAt(2009, 2, 30, 1);
  SystemTimeAddMs(&impossible, 1000);
  EXPECT_EQ(Text(impossible), "2009-02-30 01:00:00");
}

}  // namespace
