/*
 * Converts between SYSTEMTIME fields and 100-ns ticks counted from 1601-01-01, and works out which
 * bias a time zone's daylight rules put in force at a UTC moment. Day counts use era arithmetic in
 * both directions: DaysSince1601 and CivilFromDays are inverses offset by the same 584694 days.
 * BiasAt turns the UTC moment into standard local time to learn the year. It then places that
 * year's two transitions from TransitionTicks back on the UTC line and tests the moment against
 * them. IsSoundZone is the check a zone must pass before SetTimeZoneInformation stores it.
 */
#include "time_math.h"

#include <initializer_list>

namespace qor::kernel {
namespace {

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int64_t y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The table index m - 1 needs m in 1..12, and callers check the month first.
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Days from 1601-01-01 to y-m-d (proleptic Gregorian; the usual era arithmetic with March as
// the first month of a computing year).
int64_t DaysSince1601(int64_t y, int m, int d) {
  // Moves January and February into the previous computing year so that a leap day falls at its
  // end. For 1601-01-01 this gives y 1600, era 4, yoe 0 and doy 306, so 4*146097 + 306 = 584694
  // and a result of 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int64_t daysSince0000_03_01 = era * 146097 + doe;
  constexpr int64_t k1601 = 584694;  // the same count for 1601-01-01
  return daysSince0000_03_01 - k1601;
}

void CivilFromDays(int64_t days1601, int64_t* y, int* m, int* d) {
  // Reverses DaysSince1601: adding 584694 counts from 0000-03-01 again, and the era division
  // rounds toward minus infinity for negative counts.
  const int64_t z = days1601 + 584694;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = yoe + era * 400 + (*m <= 2);
}

// Local time of a rule's transition in `year`: either an absolute date (wYear set) or the
// n-th (5 = last) given weekday of the month.
int64_t TransitionTicks(const SYSTEMTIME& rule, int64_t year) {
  int day = rule.wDay;
  if (rule.wYear == 0) {
    int firstDow = static_cast<int>((DaysSince1601(year, rule.wMonth, 1) + 1) % 7);  // 1601-01-01: Monday
    // Example: for the second Sunday of March 2024, March 1 is a Friday (5), so day = 1 + (0 - 5 +
    // 7) % 7 + 7 = 10. With wDay 5 the day is 31, which fits; a fifth weekday past the month's end
    // steps back a week.
    day = 1 + (rule.wDayOfWeek - firstDow + 7) % 7 + (rule.wDay - 1) * 7;
    while (day > DaysInMonth(year, rule.wMonth)) day -= 7;
  } else if (day > DaysInMonth(year, rule.wMonth)) {
    // An absolute date past the month's end is clamped to the month's last day.
    day = DaysInMonth(year, rule.wMonth);
  }
  int64_t days = DaysSince1601(year, rule.wMonth, day);
  return ((days * 24 + rule.wHour) * 60 + rule.wMinute) * kTicksPerMinute +
         (static_cast<int64_t>(rule.wSecond) * 1000 + rule.wMilliseconds) * kTicksPerMillisecond;
}

bool HasDaylightRule(const TIME_ZONE_INFORMATION& z) {
  return z.StandardDate.wMonth >= 1 && z.StandardDate.wMonth <= 12 && z.DaylightDate.wMonth >= 1 &&
         z.DaylightDate.wMonth <= 12;
}

}  // namespace

bool SystemTimeToTicks(const SYSTEMTIME& st, int64_t* ticks) {
  // The month is checked before DaysInMonth, whose table it indexes.
  if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 ||
      st.wDay > DaysInMonth(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 ||
      st.wMilliseconds > 999)
    return false;
  int64_t days = DaysSince1601(st.wYear, st.wMonth, st.wDay);
  int64_t ms = ((days * 24 + st.wHour) * 60 + st.wMinute) * 60000LL + st.wSecond * 1000LL + st.wMilliseconds;
  *ticks = ms * kTicksPerMillisecond;
  return true;
}

bool TicksToSystemTime(int64_t ticks, SYSTEMTIME* st) {
  if (ticks < 0) return false;
  int64_t ms = ticks / kTicksPerMillisecond;
  int64_t days = ms / 86400000LL;
  int64_t rest = ms % 86400000LL;
  int64_t y;
  int m, d;
  CivilFromDays(days, &y, &m, &d);
  if (y > 30827) return false;
  st->wYear = static_cast<WORD>(y);
  st->wMonth = static_cast<WORD>(m);
  st->wDay = static_cast<WORD>(d);
  // Day 0 (1601-01-01) was a Monday, so adding 1 maps it to 1 on a scale where 0 is Sunday.
  st->wDayOfWeek = static_cast<WORD>((days + 1) % 7);
  st->wHour = static_cast<WORD>(rest / 3600000);
  st->wMinute = static_cast<WORD>(rest / 60000 % 60);
  st->wSecond = static_cast<WORD>(rest / 1000 % 60);
  st->wMilliseconds = static_cast<WORD>(rest % 1000);
  return true;
}

LONG BiasAt(const TIME_ZONE_INFORMATION& zone, int64_t utcTicks, bool* daylight) {
  *daylight = false;
  const LONG standardBias = zone.Bias + zone.StandardBias;
  if (!HasDaylightRule(zone)) return standardBias;
  SYSTEMTIME local;
  // The rules are taken for the standard-time year of the moment. A moment that cannot be
  // converted gets the standard bias.
  if (!TicksToSystemTime(utcTicks - standardBias * kTicksPerMinute, &local)) return standardBias;
  // The daylight rule's time is given in standard time, the standard rule's in daylight time.
  int64_t daylightStart = TransitionTicks(zone.DaylightDate, local.wYear) + standardBias * kTicksPerMinute;
  int64_t daylightEnd =
      TransitionTicks(zone.StandardDate, local.wYear) + (zone.Bias + zone.DaylightBias) * kTicksPerMinute;
  // Example: take Bias -60, StandardBias 0 and DaylightBias -60. A daylight rule at 02:00 then
  // starts at 01:00 UTC (02:00 - 60 min). A standard rule at 03:00 ends at 01:00 UTC (03:00 - 120
  // min).
  if (daylightStart < daylightEnd)
    *daylight = utcTicks >= daylightStart && utcTicks < daylightEnd;
  else  // southern hemisphere: daylight time spans the turn of the year
    *daylight = !(utcTicks >= daylightEnd && utcTicks < daylightStart);
  return *daylight ? zone.Bias + zone.DaylightBias : standardBias;
}

bool IsSoundZone(const TIME_ZONE_INFORMATION& z) {
  constexpr LONG kDay = 24 * 60;
  // Each bias may lie at most one day (1440 minutes) either side of zero.
  for (LONG bias : {z.Bias, z.StandardBias, z.DaylightBias})
    if (bias < -kDay || bias > kDay) return false;
  for (const SYSTEMTIME* rule : {&z.StandardDate, &z.DaylightDate}) {
    // A month of 0 means the zone has no such rule, so there is nothing to check.
    if (rule->wMonth == 0) continue;
    const bool weekdayRule = rule->wYear == 0;
    // A weekday rule keeps the occurrence 1..5 in wDay. A dated rule keeps a day 1..31, whatever
    // the month.
    if (rule->wMonth > 12 || rule->wHour > 23 || rule->wMinute > 59 || rule->wDayOfWeek > 6 ||
        (weekdayRule ? rule->wDay < 1 || rule->wDay > 5 : rule->wDay < 1 || rule->wDay > 31))
      return false;
  }
  return true;
}

}  // namespace qor::kernel
