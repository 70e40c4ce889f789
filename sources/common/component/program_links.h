// Entry points next to the weather component: starting the options program and finding the
// Today item's window.
#pragma once

#include <win/types.h>

// HKEY_LOCAL_MACHINE key where the Today item records its window ("WTodayHWND").
#define QOR_SHARED_WEATHER_KEY u"SOFTWARE\\Qor Software House\\Shared\\Weather"

// Starts AppPath + "Corvale.exe" without a command line; TRUE when the process was created.
BOOL LaunchOptionsProgram();

// The Today item's window, or null when none is recorded or the recorded one is gone.
HWND GetTodayWindow();
