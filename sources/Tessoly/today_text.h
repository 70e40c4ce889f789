// Dates, times, weekday names and single-line text cut with "..." for the Today item, in the
// device's user locale.
#pragma once

#include <win/cstring.h>
#include <windows.h>

CString DateText(const SYSTEMTIME& time, bool longDate);
CString TimeText(const SYSTEMTIME& time);
// The short date without its year ("12/28" where the short date is "12/28/2026"), for a clock
// with no room for the whole date; empty when the locale's short date cannot be shortened so.
CString DateWithoutYear(const SYSTEMTIME& time);
// A date picture ("M/d/yyyy") with its year and the separator that joined it taken out
// ("M/d"); empty when it has no year, nothing but a year, or quoted text.
std::u16string PictureWithoutYear(const std::u16string& picture);

// The locale's weekday names, Monday first, and the first day of the week (0-6).
struct CDayNames {
  WCHAR full[7][50];
  WCHAR abbreviated[7][32];
  int firstDayOfWeek;
  LANGID uiLanguage;  // primary language of the user interface
};
// A copy of the process's record, read from the locale at first use. RefreshDayNames reads the
// locale again: the item calls it when the device's settings change (WM_SETTINGCHANGE), as
// the names change only with the locale.
CDayNames GetDayNames();
void RefreshDayNames();
// Brings LOCALE_IFIRSTDAYOFWEEK's number into 0-6 (0 when it does not parse).
int NormaliseFirstDay(LPCWSTR text);
// The abbreviated name of a SYSTEMTIME weekday (0 = Sunday); the third character alone for a
// Chinese user interface.
CString DayShortName(int weekday);
// "Night", "Morning", "Day", "Evening", translated; empty for other indexes.
CString DayPartName(int index);

// Draws the text on one line (DT_SINGLELINE | DT_NOPREFIX added); text wider than the
// rectangle is cut, blanks at the cut dropped, and ends in "...". The width of what was drawn
// (or would be, when `draw` is false); 0 for no text.
int DrawTextEllipsis(HDC dc, LPCWSTR text, const RECT& rect, UINT format, bool draw = true);
