/*
 * Turns local clock readings into the date and time words of cache records, and moves a reading
 * back by whole days through the 100-nanosecond FILETIME count.
 */
#include "filecache/cache_stamps.h"

#include <win/kernel.h>

CACHE_STAMP StampOf(const SYSTEMTIME& time) {
  CACHE_STAMP stamp;
  stamp.date = static_cast<DWORD>(time.wYear) * 10000u + time.wMonth * 100u + time.wDay;
  // For 13:05:09 the time word is 130509.
  stamp.time = static_cast<DWORD>(time.wHour) * 10000u + time.wMinute * 100u + time.wSecond;
  return stamp;
}

CACHE_STAMP StampNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return StampOf(now);
}

CACHE_STAMP StampDaysAgo(DWORD days) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  FILETIME file{};
  // When the clock cannot be converted, no days are taken off.
  if (!SystemTimeToFileTime(&now, &file)) return StampOf(now);
  const ULONGLONG ticks = (static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
  // In milliseconds, so that even 2^32 - 1 days cannot overflow.
  const ULONGLONG nowMs = ticks / 10000u;
  const ULONGLONG backMs = static_cast<ULONGLONG>(days) * 86400000u;
  if (backMs >= nowMs) return CACHE_STAMP{};
  // The sub-millisecond ticks are added back, so only whole days are taken off.
  const ULONGLONG cut = (nowMs - backMs) * 10000u + ticks % 10000u;
  file.dwLowDateTime = static_cast<DWORD>(cut);
  file.dwHighDateTime = static_cast<DWORD>(cut >> 32);
  SYSTEMTIME then{};
  if (!FileTimeToSystemTime(&file, &then)) return CACHE_STAMP{};
  return StampOf(then);
}
