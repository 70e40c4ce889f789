// Calendar arithmetic of the device's time types: SYSTEMTIME <-> 100-ns ticks since
// 1601-01-01 (FILETIME), and the daylight-saving rules of a TIME_ZONE_INFORMATION.
#pragma once

#include <win/types.h>

namespace qor::kernel {

constexpr int64_t kTicksPerMillisecond = 10000;
constexpr int64_t kTicksPerMinute = 60 * 1000 * kTicksPerMillisecond;
// 1970-01-01 in ticks since 1601-01-01.
constexpr int64_t kUnixEpochTicks = 116444736000000000LL;

inline int64_t ToTicks(const FILETIME& ft) {
  return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}
inline FILETIME ToFileTime(int64_t ticks) {
  auto v = static_cast<uint64_t>(ticks);
  return FILETIME{static_cast<DWORD>(v & 0xFFFFFFFFu), static_cast<DWORD>(v >> 32)};
}

// False for an impossible date or time (wDayOfWeek is not looked at).
bool SystemTimeToTicks(const SYSTEMTIME& st, int64_t* ticks);
// False for negative ticks; fills wDayOfWeek.
bool TicksToSystemTime(int64_t ticks, SYSTEMTIME* st);

// Total bias in minutes (UTC = local + bias) in force at `utcTicks` for the zone, and whether
// that is daylight time. A zone without both rule months never has daylight time.
LONG BiasAt(const TIME_ZONE_INFORMATION& zone, int64_t utcTicks, bool* daylight);

// False when a rule of the zone names no possible month, day, weekday or time, or a bias lies
// beyond a day: every later conversion would be meaningless.
bool IsSoundZone(const TIME_ZONE_INFORMATION& zone);

}  // namespace qor::kernel
