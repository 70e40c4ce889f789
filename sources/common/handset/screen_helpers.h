// DPI scaling, screen classes, platform and OS-version tests. Facts that can't change while a
// program runs are computed once and kept.
#pragma once

#include <windows.h>

// (|value| x multiplier + divisor / 2) / divisor with the sign of value.
int MulDivRound(int value, int multiplier, int divisor);

// The screen's logical pixels per inch, read once.
void InitScreenDpi();
int GetScreenDpiX();
int GetScreenDpiY();
// MulDivRound(value, dpi, 96) with the screen's vertical dpi.
int ScaleY(int value);

BOOL IsHiResScreen();
BOOL Is320x320Screen();
BOOL IsSquareScreen();
BOOL IsSmartphone();
BOOL IsOsBuildAbove22999();

// 0..7 from the OS version (4 and above: Windows CE 5.0 and later).
int GetOSVersionClass();
int OSVersionClassOf(DWORD major, DWORD minor, DWORD build);

DWORD GetPhoneStatus();
BOOL IsMetricLocale();
