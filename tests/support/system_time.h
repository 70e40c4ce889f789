// SYSTEMTIME values for tests: a moment, and a daylight-saving transition rule.
#pragma once

#include <win/types.h>

namespace qor::test {

// The day of the week is left 0: the conversions under test work it out or ignore it.
inline SYSTEMTIME SystemTimeAt(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0,
                               WORD milliseconds = 0) {
  SYSTEMTIME t{};
  t.wYear = year;
  t.wMonth = month;
  t.wDay = day;
  t.wHour = hour;
  t.wMinute = minute;
  t.wSecond = second;
  t.wMilliseconds = milliseconds;
  return t;
}

// A time-zone transition: the week-th (5 = last) `dayOfWeek` (0 = Sunday) of `month`, at `hour`.
inline SYSTEMTIME TransitionRule(WORD month, WORD dayOfWeek, WORD week, WORD hour) {
  SYSTEMTIME r{};
  r.wMonth = month;
  r.wDayOfWeek = dayOfWeek;
  r.wDay = week;
  r.wHour = hour;
  return r;
}

}  // namespace qor::test
