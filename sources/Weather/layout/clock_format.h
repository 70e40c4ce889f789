// The clock plugin's time text.
#pragma once

#include <win/cstring.h>
#include <win/types.h>

namespace XmlLayouts {

// Hours and minutes (and seconds) of a time, "H:MM" (":SS").
CString FormatTime(const SYSTEMTIME& time, bool withSeconds);

}  // namespace XmlLayouts
