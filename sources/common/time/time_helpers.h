// SYSTEMTIME arithmetic, packed dates and daylight-saving transitions of a time zone.
#pragma once

#include <windows.h>

// Adds milliseconds through FILETIME and fills in the day of the week. A time whose year is 0,
// or that is no real date, is left as it is. Adding 0 normalises a time.
void SystemTimeAddMs(SYSTEMTIME* time, LONGLONG milliseconds);

// From yyyymmdd and hhmmss, each field clamped into its range, then normalised.
SYSTEMTIME UnpackDateTime(DWORD date, DWORD time);

// The date of a daylight-saving change in `year` from a zone's rule (week 1-4 of the month, or
// 5 for the last such weekday). An absolute rule (non-zero year) or a malformed one is returned
// as it is.
SYSTEMTIME GetZoneTransitionTime(const SYSTEMTIME& rule, WORD year);

// Local time in a zone for a UTC time, with its daylight saving (northern or southern order).
SYSTEMTIME UtcToZoneLocalTime(const TIME_ZONE_INFORMATION& zone, const SYSTEMTIME& utc);
