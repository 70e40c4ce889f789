// The texts the weather rows show beside their numbers: unit signs, compass points, how long
// ago the forecast came, what a forecast's status means, and dates and day names in the user's
// locale. Every word goes through the program's language file.
#pragma once

#include <win/cstring.h>
#include <win/locale.h>
#include <win/types.h>

// A blank and the unit of the "Units" word's pressure bits (4-7): hPa, mmHg, in.; else "".
CString FormatPressureUnit(DWORD units);
// A blank and the unit of the wind-speed bits (8-11): knots, m/s, km/h, mph; else "".
CString FormatWindUnit(DWORD units);
// One of the sixteen compass points for a direction in degrees, in the language's letters
// (the translation of "NSWE"); "" when that translation is not four letters.
CString FormatCompassPoint(DWORD degrees);
// "<n> <unit> ago" for the time since `updated` (a FILETIME as 100-ns units) at `now`; "" for
// no time (high word 0).
CString FormatUpdatedAgo(ULONGLONG updated, ULONGLONG now);
// The message for a forecast's status 0-14; "" for other values.
CString ForecastStatusText(int status);
// The user locale's text for a locale item (LOCALE_*), however long; "" when the locale has none.
CString GetLocaleString(LCTYPE item);
// The date in the user locale's long or short date form; "" when it can't be formatted.
CString FormatLocaleDate(const SYSTEMTIME& date, bool longDate);
// The full (or abbreviated) name of the date's weekday in the user's locale.
CString WeekdayName(const SYSTEMTIME& date, bool full);
// The date after a locale picture ("dddd, MMMM d"); "" for no picture.
CString FormatDate(LPCWSTR picture, const SYSTEMTIME& date);
// The locale's long date picture with short weekday and month names.
CString FormatShortDate(const SYSTEMTIME& date);
// A text of the program's string table, or the English text translated when the table has none.
CString ProgramText(UINT id, LPCWSTR english);
