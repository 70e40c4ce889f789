// The device's clock settings, shared by every process of one device through a page of shared
// memory that <root>/run/clock names and keeps a copy of. Zeros mean: no tick offset, real
// system time, time zone UTC. What another process left there is checked when read: an
// impossible time or zone reads as real time on UTC.
#pragma once

#include <win/types.h>

namespace qor::kernel {

enum class TimeMode : int32_t { kReal = 0, kShifted = 1, kFrozen = 2 };

struct TimeSetting {
  TimeMode mode = TimeMode::kReal;
  int64_t value = 0;  // shift in ticks (kShifted) or the fixed UTC time in ticks (kFrozen)
};

int64_t TickOffsetMs();
void AddTickOffsetMs(int64_t deltaMs);

TimeSetting ReadTimeSetting();
void WriteTimeSetting(const TimeSetting& setting);

// False when no zone has been set (the device is on UTC).
bool ReadTimeZone(TIME_ZONE_INFORMATION* zone);
void WriteTimeZone(const TIME_ZONE_INFORMATION& zone);

}  // namespace qor::kernel
