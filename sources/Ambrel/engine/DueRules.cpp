/*
 * Judges freshness from the data's stored fetch time. Both times become FILETIME ticks and are
 * compared in whole milliseconds. IsDue combines that age with the fetch status and the kind of
 * run. RunModeOf packs the origin of the run into two bits.
 */
#include "engine/DueRules.h"

#include <win/kernel.h>

#include "servicesettings/service_settings.h"

namespace qor::ambrel {

namespace {

constexpr INT32 kStatusNeverFetched = 0;
constexpr INT32 kStatusDone = 3;
constexpr DWORD kPhoneStatusRunModeBit = 0x200;

INT64 FileTimeOf(const SYSTEMTIME& time, bool* ok) {
  FILETIME file{};
  *ok = SystemTimeToFileTime(&time, &file) != FALSE;
  // The value is in 100 ns ticks and is meaningful only when *ok is true.
  return static_cast<INT64>((static_cast<UINT64>(file.dwHighDateTime) << 32) | file.dwLowDateTime);
}

}  // namespace

bool IsOlderThan(IWeatherData* data, UINT32 minutes, const SYSTEMTIME& now) {
  SYSTEMTIME stored{};
  INT32 isSet = 0;
  data->GetTime(&stored, &isSet);
  if (!isSet) return true;
  bool nowOk = false;
  bool storedOk = false;
  const INT64 nowTicks = FileTimeOf(now, &nowOk);
  const INT64 storedTicks = FileTimeOf(stored, &storedOk);
  // A stored time that can't be read as a date can't be trusted to be fresh.
  if (!nowOk || !storedOk) return true;
  // Example: 10 minutes elapsed is 6000000000 ticks, which is 600000 ms. With minutes = 3 the
  // limit is 180000, which is at most 600000, so the data is old. A stored time after now gives a
  // negative elapsed value, which is never old.
  const INT64 elapsedMs = (nowTicks - storedTicks) / 10000;
  return static_cast<INT64>(minutes) * 60000 <= elapsedMs;
}

bool IsDue(IWeatherData* data, bool forced, bool scheduled, UINT32 schedule, const SYSTEMTIME& now) {
  if (data == nullptr) return false;
  const INT32 status = data->GetStatus();
  if (scheduled) {
    // The period is taken as a number of minutes. A period of 0 means scheduling is off, so
    // nothing is due.
    const UINT32 period = schedule & kSchedulePeriodMask;
    if (period == 0) return false;
    if (status == kStatusNeverFetched) return true;
    if (status != kStatusDone) return false;
    return IsOlderThan(data, period, now);
  }
  if (forced) return true;
  if (status != kStatusDone) return true;
  return IsOlderThan(data, kUnscheduledMaxAgeMinutes, now);
}

INT32 RunModeOf(bool forced, DWORD phoneStatus, UINT32 schedule) {
  // The phone status bit decides over the schedule bit. Otherwise, for example, a schedule bit
  // that is set together with forced gives 2 + 1 = 3.
  if (phoneStatus & kPhoneStatusRunModeBit) return forced ? 3 : 2;
  return ((schedule & kScheduleRunModeBit1) ? 2 : 0) + (forced ? 1 : 0);
}

}  // namespace qor::ambrel
