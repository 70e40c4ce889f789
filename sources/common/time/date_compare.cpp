/*
 * Compares SYSTEMTIME values either as exact instants through FILETIME or by calendar day alone.
 */
#include "time/date_compare.h"

#include <win/kernel.h>

namespace {
LONGLONG FileTimeOf(const SYSTEMTIME& time) {
  FILETIME ft{};
  if (!SystemTimeToFileTime(&time, &ft)) return 0;
  return static_cast<LONGLONG>((static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}
}  // namespace

// FILETIME counts 100-nanosecond units, so dividing the difference by 10000 gives milliseconds.
LONGLONG SystemTimeDiffMs(const SYSTEMTIME& a, const SYSTEMTIME& b) { return (FileTimeOf(a) - FileTimeOf(b)) / 10000; }

int CompareDates(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  if (a.wYear != b.wYear) return a.wYear < b.wYear ? -1 : 1;
  if (a.wMonth != b.wMonth) return a.wMonth < b.wMonth ? -1 : 1;
  if (a.wDay != b.wDay) return a.wDay < b.wDay ? -1 : 1;
  return 0;
}
