// The device's locale: names and pictures of dates and times, number separators, the first day
// of the week, formatting dates and times, and comparing strings the way the locale sorts.
//
// The device has one locale, a device setting (HKLM "\nls" "DefaultLCID", a REG_DWORD; English,
// United States when absent); its user interface language follows it. The names and patterns
// come from ICU, so any locale ICU knows works. Every LCID argument that names the user or
// system default (or 0) means the device's locale.
#pragma once

#include <win/types.h>

#ifndef ERROR_INVALID_FLAGS
#define ERROR_INVALID_FLAGS 1004L
#endif

typedef DWORD LCTYPE;
typedef WORD LANGID;

// ---- identifiers -----------------------------------------------------------------------------
#define LANG_NEUTRAL 0x00
#define LANG_CHINESE 0x04
#define LANG_GERMAN 0x07
#define LANG_ENGLISH 0x09
#define LANG_FRENCH 0x0C
#define LANG_RUSSIAN 0x19
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SORT_DEFAULT 0x0
#define MAKELANGID(primary, sub) static_cast<LANGID>((static_cast<WORD>(sub) << 10) | static_cast<WORD>(primary))
#define PRIMARYLANGID(lang) static_cast<WORD>(static_cast<WORD>(lang) & 0x3FF)
#define SUBLANGID(lang) static_cast<WORD>(static_cast<WORD>(lang) >> 10)
#define MAKELCID(lang, sort) static_cast<LCID>((static_cast<DWORD>(sort) << 16) | static_cast<WORD>(lang))
#define LANGIDFROMLCID(lcid) static_cast<LANGID>(lcid)

#define LOCALE_NEUTRAL 0x0000u
#define LOCALE_USER_DEFAULT 0x0400u
#define LOCALE_SYSTEM_DEFAULT 0x0800u

LCID GetUserDefaultLCID();
LCID GetSystemDefaultLCID();
LANGID GetUserDefaultLangID();
LANGID GetSystemDefaultLangID();
LANGID GetUserDefaultUILanguage();
LANGID GetSystemDefaultUILanguage();

// ---- GetLocaleInfo ---------------------------------------------------------------------------
#define LOCALE_NOUSEROVERRIDE 0x80000000u
#define LOCALE_ILANGUAGE 0x00000001u
#define LOCALE_SLANGUAGE 0x00000002u
#define LOCALE_SENGLANGUAGE 0x00001001u
#define LOCALE_IMEASURE 0x0000000Du
#define LOCALE_SDECIMAL 0x0000000Eu
#define LOCALE_STHOUSAND 0x0000000Fu
#define LOCALE_SDATE 0x0000001Du
#define LOCALE_STIME 0x0000001Eu
#define LOCALE_SSHORTDATE 0x0000001Fu
#define LOCALE_SLONGDATE 0x00000020u
#define LOCALE_STIMEFORMAT 0x00001003u
#define LOCALE_S1159 0x00000028u
#define LOCALE_S2359 0x00000029u
#define LOCALE_SDAYNAME1 0x0000002Au  // Monday ... LOCALE_SDAYNAME7 Sunday
#define LOCALE_SDAYNAME2 0x0000002Bu
#define LOCALE_SDAYNAME3 0x0000002Cu
#define LOCALE_SDAYNAME4 0x0000002Du
#define LOCALE_SDAYNAME5 0x0000002Eu
#define LOCALE_SDAYNAME6 0x0000002Fu
#define LOCALE_SDAYNAME7 0x00000030u
#define LOCALE_SABBREVDAYNAME1 0x00000031u
#define LOCALE_SABBREVDAYNAME2 0x00000032u
#define LOCALE_SABBREVDAYNAME3 0x00000033u
#define LOCALE_SABBREVDAYNAME4 0x00000034u
#define LOCALE_SABBREVDAYNAME5 0x00000035u
#define LOCALE_SABBREVDAYNAME6 0x00000036u
#define LOCALE_SABBREVDAYNAME7 0x00000037u
#define LOCALE_SMONTHNAME1 0x00000038u  // January ... LOCALE_SMONTHNAME12 0x43
#define LOCALE_SABBREVMONTHNAME1 0x00000044u  // ... LOCALE_SABBREVMONTHNAME12 0x4F
#define LOCALE_IFIRSTDAYOFWEEK 0x0000100Cu  // "0" Monday ... "6" Sunday

// The text of one locale item (the measurement system is the device setting of
// qor::device_settings). Returns the characters written with the terminator, or with size 0
// the characters needed; 0 with ERROR_INSUFFICIENT_BUFFER or ERROR_INVALID_FLAGS otherwise.
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR buffer, int size);
#define GetLocaleInfo GetLocaleInfoW

// ---- dates and times -------------------------------------------------------------------------
#define DATE_SHORTDATE 0x00000001u
#define DATE_LONGDATE 0x00000002u
#define TIME_NOMINUTESORSECONDS 0x00000001u
#define TIME_NOSECONDS 0x00000002u
#define TIME_NOTIMEMARKER 0x00000004u
#define TIME_FORCE24HOURFORMAT 0x00000008u

// Date pictures: d dd (day), ddd dddd (day name), M MM (month), MMM MMMM (month name; in the
// form used next to a day number where the language has one), y yy yyyy (year), g gg (era),
// 'text' (literal, '' for a quote). Without a picture the locale's short or long date is used.
// A null time means now (local time). Returns as GetLocaleInfo; ERROR_INVALID_PARAMETER for an
// impossible date.
int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR buffer, int size);
// Time pictures: h hh (12-hour), H HH (24-hour), m mm, s ss, t (first letter of the marker),
// tt (AM/PM marker), 'text'. Without a picture the locale's time format is used.
int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR buffer, int size);
#define GetDateFormat GetDateFormatW
#define GetTimeFormat GetTimeFormatW

// ---- comparing -------------------------------------------------------------------------------
#define NORM_IGNORECASE 0x00000001u
#define NORM_IGNORENONSPACE 0x00000002u
#define NORM_IGNORESYMBOLS 0x00000004u
#define NORM_IGNOREKANATYPE 0x00010000u
#define NORM_IGNOREWIDTH 0x00020000u
#define SORT_STRINGSORT 0x00001000u
#define CSTR_LESS_THAN 1
#define CSTR_EQUAL 2
#define CSTR_GREATER_THAN 3

// Collates as the locale sorts; a count of -1 means a terminated string. 0 with the last error
// set for bad arguments.
int CompareStringW(LCID locale, DWORD flags, LPCWSTR first, int firstCount, LPCWSTR second, int secondCount);
#define CompareString CompareStringW

#define VARCMP_LT 0
#define VARCMP_EQ 1
#define VARCMP_GT 2
#define VARCMP_NULL 3
// Compares two BSTRs (a null BSTR is the empty string) with CompareString's flags.
HRESULT VarBstrCmp(BSTR left, BSTR right, LCID locale, ULONG flags);

namespace qor::locale {

// Makes `lcid` the device's locale (for every process of the device). False when ICU knows no
// locale for it.
bool SetDeviceLocale(LCID lcid);

}  // namespace qor::locale
