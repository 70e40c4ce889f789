// Comparisons of SYSTEMTIME values.
#pragma once

#include <win/types.h>

// a - b in milliseconds through their FILETIMEs. A time that can't be converted (an impossible
// date) counts as the start of the FILETIME epoch rather than as garbage.
LONGLONG SystemTimeDiffMs(const SYSTEMTIME& a, const SYSTEMTIME& b);
// -1 when a lies on an earlier day than b, 1 on a later day, 0 on the same day (year, month and
// day only).
int CompareDates(const SYSTEMTIME& a, const SYSTEMTIME& b);
