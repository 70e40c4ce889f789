// The Add City screens' sizes by screen class: wide screens (over 400 pixels), 320 by 320,
// and the others.
#pragma once

#include <win/types.h>

// The value for the class of the device's screen (its size in pixels, device/screen_helpers.h).
int ByDeviceScreenClass(int wide, int square320, int other);

// Margin of the edits and lists from the page's edges.
inline int AddCityMargin() { return ByDeviceScreenClass(10, 6, 5); }
// The by-name list's country-and-state column.
inline int NameCountryColumnWidth() { return ByDeviceScreenClass(130, 86, 65); }
// The by-airport list's code column.
inline int AirportCodeColumnWidth() { return ByDeviceScreenClass(80, 53, 40); }
// The by-country list's one column when it is made.
inline int CountryCityColumnWidth() { return ByDeviceScreenClass(200, 133, 100); }
// Height of a drop list with its drop-down part open.
inline int DropListTotalHeight() { return ByDeviceScreenClass(240, 160, 120); }
