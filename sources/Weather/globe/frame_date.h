// The text under the globe that says when the shown weather frame was made: the short date with
// abbreviated names and the time without seconds, in the user's locale.
#pragma once

#include <win/cstring.h>
#include <win/types.h>

namespace qor::globe {

// The locale's long date picture with "dddd" and "MMMM" shortened to "ddd" and "MMM".
CString FormatShortDate(const SYSTEMTIME& date);
CString FrameDateText(const SYSTEMTIME& time);

}  // namespace qor::globe
