// Date handling of forecast items: dates carry year, month and day; the weekday is derived.
#pragma once

#include <win/types.h>

namespace qor::ambrel {

// Year, month, weekday and day of `date` with the time of day cleared, the weekday recomputed
// through a FILETIME round trip. A year of 0 (no date) and a date the conversion rejects are
// kept as given.
SYSTEMTIME NormaliseDate(const SYSTEMTIME& date);

// time + ms milliseconds (negative goes back); unchanged when the time can't be converted.
SYSTEMTIME AddMilliseconds(const SYSTEMTIME& time, LONGLONG ms);

// Yesterday's local date: the first day whose forecasts are still kept.
SYSTEMTIME OldestKeptDay();

}  // namespace qor::ambrel
