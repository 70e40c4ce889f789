// Where the sun stands overhead at a given UTC time, as a Q15 unit vector of the globe.
#pragma once

#include "globe_math.h"

#include <win/types.h>

namespace qor::globe {

GlobeVector GetSubsolarPoint(const SYSTEMTIME& utc);
// The point's latitude and longitude in whole minutes of arc (rounded toward zero).
void GetSubsolarMinutes(const SYSTEMTIME& utc, int32_t& latitude, int32_t& longitude);

}  // namespace qor::globe
