/*
 * Does SYSTEMTIME arithmetic by round trips through FILETIME, and builds on it the transition
 * dates of a time zone's daylight rules and the conversion of UTC to that zone's local time.
 * GetZoneTransitionTime steps day by day with SystemTimeAddMs, which also supplies the weekday it
 * compares. UtcToZoneLocalTime turns both transitions into UTC before comparing.
 */
#include "time/time_helpers.h"

#include "time/date_compare.h"

#include <algorithm>

namespace {

constexpr LONGLONG kMsPerMinute = 60 * 1000;
constexpr LONGLONG kMsPerDay = 24 * 60 * kMsPerMinute;
// More steps than any month has days: a rule that never meets its weekday can't loop for ever.
constexpr int kMaxSteps = 40;

}  // namespace

void SystemTimeAddMs(SYSTEMTIME* time, LONGLONG milliseconds) {
  // Year 0 marks a relative zone rule, which is no real date.
  if (!time || time->wYear == 0) return;
  FILETIME ft;
  if (!SystemTimeToFileTime(time, &ft)) return;
  ULARGE_INTEGER value;
  value.LowPart = ft.dwLowDateTime;
  value.HighPart = ft.dwHighDateTime;
  // A negative amount wraps through unsigned arithmetic, which subtracts it modulo 2^64.
  value.QuadPart += static_cast<ULONGLONG>(milliseconds * 10000);
  ft.dwLowDateTime = value.LowPart;
  ft.dwHighDateTime = value.HighPart;
  SYSTEMTIME result;
  if (FileTimeToSystemTime(&ft, &result)) *time = result;
}

SYSTEMTIME UnpackDateTime(DWORD date, DWORD time) {
  SYSTEMTIME st{};
  // Example: date 12340231 gives year 1234, month 2, day 31; that day doesn't exist, so
  // normalising fails and the fields stay as clamped.
  st.wYear = static_cast<WORD>(std::min<DWORD>(date / 10000, 9999));
  st.wMonth = static_cast<WORD>(std::clamp<DWORD>(date / 100 % 100, 1, 12));
  st.wDay = static_cast<WORD>(std::clamp<DWORD>(date % 100, 1, 31));
  st.wHour = static_cast<WORD>(std::min<DWORD>(time / 10000, 23));
  st.wMinute = static_cast<WORD>(std::min<DWORD>(time / 100 % 100, 59));
  st.wSecond = static_cast<WORD>(std::min<DWORD>(time % 100, 59));
  st.wMilliseconds = 0;
  SystemTimeAddMs(&st, 0);
  return st;
}

SYSTEMTIME GetZoneTransitionTime(const SYSTEMTIME& rule, WORD year) {
  SYSTEMTIME result = rule;
  if (rule.wYear != 0 || rule.wDay < 1 || rule.wDay > 5 || rule.wDayOfWeek > 6) return result;
  if (rule.wMonth < 1 || rule.wMonth > 12) return result;  // no month to search in
  result.wYear = year;
  result.wDay = 1;
  if (rule.wDay <= 4) {
    // Adding 0 replaces the rule's weekday, copied in with it, by the real weekday of the first of
    // the month.
    SystemTimeAddMs(&result, 0);
    int met = 0;
    for (int step = 0; step < kMaxSteps; ++step) {
      // Example: week 2, Sunday, with the first of the month a Tuesday: Sundays are met on the 6th
      // and the 13th, so the 13th is returned, at the rule's time of day.
      if (result.wDayOfWeek == rule.wDayOfWeek && ++met == rule.wDay) break;
      SystemTimeAddMs(&result, kMsPerDay);
    }
    return result;
  }
  if (result.wMonth == 12) {
    result.wMonth = 1;
    ++result.wYear;
  } else {
    ++result.wMonth;
  }
  // The first of the next month minus one day is this month's last day; the loop walks back from
  // there to the last wanted weekday.
  SystemTimeAddMs(&result, -kMsPerDay);
  for (int step = 0; step < kMaxSteps && result.wDayOfWeek != rule.wDayOfWeek; ++step)
    SystemTimeAddMs(&result, -kMsPerDay);
  return result;
}

SYSTEMTIME UtcToZoneLocalTime(const TIME_ZONE_INFORMATION& zone, const SYSTEMTIME& utc) {
  // Bias is UTC minus local time in minutes, so local time is UTC minus Bias.
  const LONGLONG offset = -static_cast<LONGLONG>(zone.Bias) * kMsPerMinute;
  SYSTEMTIME local = utc;
  if (zone.StandardDate.wMonth == 0) {
    SystemTimeAddMs(&local, offset);
    return local;
  }
  SYSTEMTIME start = GetZoneTransitionTime(zone.DaylightDate, utc.wYear);
  // Rule times are local: the start is read in standard time and the end in daylight time, so each
  // gets its own bias to become UTC.
  SystemTimeAddMs(&start, static_cast<LONGLONG>(zone.Bias) * kMsPerMinute);
  SYSTEMTIME end = GetZoneTransitionTime(zone.StandardDate, utc.wYear);
  SystemTimeAddMs(&end, static_cast<LONGLONG>(zone.Bias + zone.DaylightBias) * kMsPerMinute);
  bool daylight;
  // A start in the first five months means daylight lies between start and end; otherwise the
  // period wraps the year end, and daylight is everything outside end to start.
  if (start.wMonth <= 5) {
    daylight = SystemTimeDiffMs(start, utc) < 0 && SystemTimeDiffMs(utc, end) < 0;
  } else {
    daylight = !(SystemTimeDiffMs(end, utc) < 0 && SystemTimeDiffMs(utc, start) <= 0);
  }
  SystemTimeAddMs(&local, offset - (daylight ? static_cast<LONGLONG>(zone.DaylightBias) * kMsPerMinute : 0));
  return local;
}
