/*
 * Date arithmetic for forecast items. Each function converts SYSTEMTIME to FILETIME ticks and
 * back, so the system checks the fields and works out the weekday. Each one returns its input
 * unchanged when a conversion fails.
 */
#include "data/WeatherDates.h"

#include <win/kernel.h>

namespace qor::ambrel {

namespace {
// FILETIME counts 100-nanosecond ticks, so 1 ms is 10000 ticks and -kDayMs moves back 864000000000
// ticks.
constexpr LONGLONG kTicksPerMs = 10000;
constexpr LONGLONG kDayMs = 86400000;

ULONGLONG TicksOf(const FILETIME& ft) {
  return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}
FILETIME FileTimeOf(ULONGLONG ticks) {
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}
}  // namespace

SYSTEMTIME NormaliseDate(const SYSTEMTIME& date) {
  SYSTEMTIME result{};
  result.wYear = date.wYear;
  result.wMonth = date.wMonth;
  result.wDayOfWeek = date.wDayOfWeek;
  result.wDay = date.wDay;
  if (result.wYear == 0) return result;
  FILETIME ft{};
  SYSTEMTIME normalised{};
  // The round trip fills wDayOfWeek from the date. Hours and smaller fields stay zero from the
  // value-initialised result.
  if (!SystemTimeToFileTime(&result, &ft) || !FileTimeToSystemTime(&ft, &normalised)) return result;
  return normalised;
}

SYSTEMTIME AddMilliseconds(const SYSTEMTIME& time, LONGLONG ms) {
  FILETIME ft{};
  if (!SystemTimeToFileTime(&time, &ft)) return time;
  const LONGLONG ticks = static_cast<LONGLONG>(TicksOf(ft)) + ms * kTicksPerMs;
  // A move before the FILETIME epoch would need a negative tick count, which a FILETIME can't
  // hold, so the time is kept as given.
  if (ticks < 0) return time;
  const FILETIME moved = FileTimeOf(static_cast<ULONGLONG>(ticks));
  SYSTEMTIME result{};
  if (!FileTimeToSystemTime(&moved, &result)) return time;
  return result;
}

SYSTEMTIME OldestKeptDay() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // The result keeps the current time of day, 24 hours earlier.
  return AddMilliseconds(now, -kDayMs);
}

}  // namespace qor::ambrel
