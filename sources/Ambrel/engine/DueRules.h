// When a request's data is due in an update run, and the run mode word handed to providers and
// templates. Pure functions of their inputs, so that the rules can be checked with any clock.
#pragma once

#include <win/types.h>

#include "interfaces/IWeatherData.h"

namespace qor::ambrel {

// Age in whole minutes past which forced-less, unscheduled runs fetch data that is done.
inline constexpr UINT32 kUnscheduledMaxAgeMinutes = 3;

// True when the data's time is missing or at least `minutes` old at `now`; a time in the future
// is never old.
bool IsOlderThan(IWeatherData* data, UINT32 minutes, const SYSTEMTIME& now);

// Scheduled runs follow the period of the Schedule word (status 0 due, status 3 due once older
// than the period, anything else not due); other runs fetch everything when forced, else what is
// not done or older than three minutes. No data object: not due.
bool IsDue(IWeatherData* data, bool forced, bool scheduled, UINT32 schedule, const SYSTEMTIME& now);

// Bit 0: a client asked; bit 1: phone status bit 0x200, or else Schedule bit 0x40000.
INT32 RunModeOf(bool forced, DWORD phoneStatus, UINT32 schedule);

}  // namespace qor::ambrel
