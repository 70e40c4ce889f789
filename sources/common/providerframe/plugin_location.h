// A plug-in's location code: latitude and longitude joined by '|', either in degrees with a
// decimal point ("41.5|-80.25") or in whole minutes ("2460|-4800").
#pragma once

#include <win/cstring.h>

namespace qor::plugin {

// The two coordinates as the request carries them: texts with a point as they stand, whole
// minutes turned into degrees with three decimals. False for an empty code, a code without
// '|', or minutes that are not whole numbers.
bool ReadLocation(LPCWSTR location, CString* latitude, CString* longitude);

}  // namespace qor::plugin
