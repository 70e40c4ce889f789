// Host file times as FILETIME (100-nanosecond intervals since 1601-01-01 UTC) and back.
#pragma once

#include <win/types.h>

#include <cstdint>
#include <ctime>

namespace qor::files {

// The number of seconds from the FILETIME epoch to the Unix epoch.
constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;

inline FILETIME ToFileTime(const timespec& ts) {
  // The tick count is (seconds + offset) × 10,000,000 plus the nanoseconds divided by 100, then
  // split into low and high 32 bits. For example, the Unix epoch becomes 116444736000000000 ticks.
  uint64_t ticks = static_cast<uint64_t>(ts.tv_sec + kSecondsFrom1601To1970) * 10000000ULL +
                   static_cast<uint64_t>(ts.tv_nsec) / 100;
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

inline timespec ToTimespec(const FILETIME& ft) {
  uint64_t ticks = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  timespec ts;
  // The leftover ticks below one second, times 100, give back the nanoseconds.
  ts.tv_sec = static_cast<time_t>(ticks / 10000000ULL) - kSecondsFrom1601To1970;
  ts.tv_nsec = static_cast<long>((ticks % 10000000ULL) * 100);
  return ts;
}

}  // namespace qor::files
