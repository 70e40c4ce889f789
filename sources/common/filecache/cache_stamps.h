// Date and time words of the cache records: yyyymmdd and hhmmss, local time.
#pragma once

#include <win/types.h>

struct CACHE_STAMP {
  DWORD date = 0;
  DWORD time = 0;
};

CACHE_STAMP StampOf(const SYSTEMTIME& time);
// Now, by the device's local clock.
CACHE_STAMP StampNow();
// Now minus the given number of days. When that reaches before the clock's epoch, the stamp is
// {0, 0}, earlier than any stamp a record can carry.
CACHE_STAMP StampDaysAgo(DWORD days);

// Stamps order by date, then time.
inline bool StampEarlier(DWORD dateA, DWORD timeA, DWORD dateB, DWORD timeB) {
  return dateA < dateB || (dateA == dateB && timeA < timeB);
}
