// The device's time zone as the registry keeps it, for good: HKLM "\Time", value
// "TimeZoneInformation", REG_BINARY, the 172 bytes of a TIME_ZONE_INFORMATION. The shared clock
// (device_clock.h) is its running copy; a clock that can't be had from the run folder starts
// from it.
#pragma once

#include <win/types.h>

namespace qor::kernel {

// False when the registry keeps no zone or one that is not sound.
bool ReadRegistryZone(TIME_ZONE_INFORMATION* zone);
// False when it could not be kept.
bool WriteRegistryZone(const TIME_ZONE_INFORMATION& zone);

}  // namespace qor::kernel
