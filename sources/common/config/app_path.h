// The program folder ("AppPath" of the program key), with a trailing backslash.
#pragma once

#include <win/cstring.h>

// HKEY_LOCAL_MACHINE key of the installed program; "AppPath" is written by the installer.
#define QOR_PROGRAM_KEY u"Software\\Qor Software House\\QOR Weather"

// The folder text with a '\' appended unless it is empty or already ends in '\' or '/'.
CString AddTrailingBackslash(const CString& folder);

// The process-wide program folder. An override (non-null) becomes the cached value with a
// trailing '\'. Otherwise the cached value is returned, read first from the program key and
// lower-cased when nothing is cached yet. Empty when the program is not installed.
CString GetAppPath(LPCWSTR overridePath = nullptr);
