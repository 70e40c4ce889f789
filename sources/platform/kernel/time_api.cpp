// GetTickCount, system and local time, FILETIME conversions and the device time zone.
#include "device_clock.h"
#include "registry_zone.h"
#include "time_math.h"

#include <win/kernel.h>

#include <ctime>
#include <initializer_list>

namespace qor::kernel {
namespace {

// Wall-clock UTC as 100-ns ticks since 1601: whole seconds times 10^7 plus nanoseconds divided by
// 100, shifted by the tick count of 1970-01-01.
int64_t RealUtcTicks() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return kUnixEpochTicks + static_cast<int64_t>(now.tv_sec) * 10000000LL + now.tv_nsec / 100;
}

// The device's UTC in ticks as the stored setting makes it. A frozen setting gives a fixed moment,
// a shifted one the real clock plus a signed offset, and any other the real clock.
int64_t DeviceUtcTicks() {
  TimeSetting setting = ReadTimeSetting();
  switch (setting.mode) {
    case TimeMode::kFrozen: return setting.value;
    case TimeMode::kShifted: return RealUtcTicks() + setting.value;
    case TimeMode::kReal: break;
  }
  return RealUtcTicks();
}

// The zone stored for the device. When none can be read, the result is an all-zero zone (bias 0,
// no daylight rule) named "UTC".
TIME_ZONE_INFORMATION DeviceZone() {
  TIME_ZONE_INFORMATION zone{};
  if (!ReadTimeZone(&zone)) {
    const char16_t utc[] = u"UTC";
    // Four units copy the three letters and the terminating zero of the literal.
    for (size_t i = 0; i < 4; ++i) zone.StandardName[i] = zone.DaylightName[i] = utc[i];
  }
  return zone;
}

// Bias (minutes) in force now.
LONG CurrentBias() {
  bool daylight;
  return BiasAt(DeviceZone(), DeviceUtcTicks(), &daylight);
}

// Sets the last error and yields FALSE, so a failing API can return in one statement.
BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

// Moves what GetTickCount reports by deltaMs; the system time is not touched.
void AdvanceTickCount(LONGLONG deltaMs) { AddTickOffsetMs(deltaMs); }

// Stops the device clock at the given UTC moment. An impossible date leaves the setting as it was
// and returns false.
bool FreezeSystemTime(const SYSTEMTIME& utc) {
  int64_t ticks;
  if (!SystemTimeToTicks(utc, &ticks)) return false;
  WriteTimeSetting({TimeMode::kFrozen, ticks});
  return true;
}

void UseRealSystemTime() { WriteTimeSetting({TimeMode::kReal, 0}); }

}  // namespace qor::kernel

using namespace qor::kernel;

// Monotonic milliseconds plus the stored offset, truncated to 32 bits, so the count wraps to 0
// every 2^32 ms (about 49.7 days).
DWORD GetTickCount() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  int64_t ms = static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000 + TickOffsetMs();
  return static_cast<DWORD>(static_cast<uint64_t>(ms));
}

void GetSystemTimeAsFileTime(LPFILETIME lpFileTime) {
  if (lpFileTime) *lpFileTime = ToFileTime(DeviceUtcTicks());
}

void GetSystemTime(LPSYSTEMTIME lpSystemTime) {
  if (lpSystemTime) TicksToSystemTime(DeviceUtcTicks(), lpSystemTime);
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime) {
  if (!lpSystemTime) return;
  int64_t utc = DeviceUtcTicks();
  bool daylight;
  LONG bias = BiasAt(DeviceZone(), utc, &daylight);
  // UTC = local + bias, so local = UTC - bias. With a bias of -60, 10:00 UTC gives 11:00 local.
  TicksToSystemTime(utc - bias * kTicksPerMinute, lpSystemTime);
}

BOOL SetSystemTime(const SYSTEMTIME* lpSystemTime) {
  int64_t ticks;
  if (!lpSystemTime || !SystemTimeToTicks(*lpSystemTime, &ticks)) return Fail(ERROR_INVALID_PARAMETER);
  // Stores the gap between the wanted and the real clock rather than the moment itself, so device
  // time keeps running on from the set value.
  WriteTimeSetting({TimeMode::kShifted, ticks - RealUtcTicks()});
  return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime) {
  int64_t ticks;
  if (!lpSystemTime || !lpFileTime || !SystemTimeToTicks(*lpSystemTime, &ticks)) return Fail(ERROR_INVALID_PARAMETER);
  *lpFileTime = ToFileTime(ticks);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime) {
  if (!lpFileTime || !lpSystemTime || !TicksToSystemTime(ToTicks(*lpFileTime), lpSystemTime))
    return Fail(ERROR_INVALID_PARAMETER);
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime) {
  if (!lpFileTime || !lpLocalFileTime) return Fail(ERROR_INVALID_PARAMETER);
  // Uses the bias in force now, not at the given moment. A bias of -120 moves 00:00 UTC to 02:00
  // local, and a result before 1601 is refused.
  int64_t local = ToTicks(*lpFileTime) - CurrentBias() * kTicksPerMinute;
  if (local < 0) return Fail(ERROR_INVALID_PARAMETER);
  *lpLocalFileTime = ToFileTime(local);
  return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime) {
  if (!lpLocalFileTime || !lpFileTime) return Fail(ERROR_INVALID_PARAMETER);
  int64_t utc = ToTicks(*lpLocalFileTime) + CurrentBias() * kTicksPerMinute;
  if (utc < 0) return Fail(ERROR_INVALID_PARAMETER);
  *lpFileTime = ToFileTime(utc);
  return TRUE;
}

LONG CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2) {
  // The comparison is unsigned, so a FILETIME with its high bit set orders after every other.
  uint64_t a = static_cast<uint64_t>(ToTicks(*lpFileTime1));
  uint64_t b = static_cast<uint64_t>(ToTicks(*lpFileTime2));
  return a < b ? -1 : a > b ? 1 : 0;
}

DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION lpTimeZoneInformation) {
  if (!lpTimeZoneInformation) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return TIME_ZONE_ID_INVALID;
  }
  TIME_ZONE_INFORMATION zone = DeviceZone();
  *lpTimeZoneInformation = zone;
  // Without both rule months the zone has no daylight time, and the kind of time in force is
  // reported as unknown.
  if (zone.StandardDate.wMonth == 0 || zone.DaylightDate.wMonth == 0) return TIME_ZONE_ID_UNKNOWN;
  bool daylight;
  // Only the daylight flag is wanted here; the returned bias is dropped.
  BiasAt(zone, DeviceUtcTicks(), &daylight);
  return daylight ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

BOOL SetTimeZoneInformation(const TIME_ZONE_INFORMATION* lpTimeZoneInformation) {
  if (!lpTimeZoneInformation) return Fail(ERROR_INVALID_PARAMETER);
  const TIME_ZONE_INFORMATION& z = *lpTimeZoneInformation;
  // A rule month outside 1..12 would make every later conversion meaningless.
  if (!IsSoundZone(z)) return Fail(ERROR_INVALID_PARAMETER);
  // The zone is stored first. A failure to keep it in the registry is only logged and the call
  // still returns TRUE.
  WriteTimeZone(z);
  // Kept for good in the registry as well: the clock of the run folder lives only while the
  // device runs, and one found damaged is started again from the registry's zone.
  if (!WriteRegistryZone(z)) OutputDebugStringW(u"time zone: the registry could not keep it\n");
  return TRUE;
}
