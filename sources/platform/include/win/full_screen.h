// SHFullScreen: what of the device's chrome a window hides while it is in front. The screen
// program reads each window's state and hides the task bar strip, the input-panel button or the
// start icon accordingly.
#pragma once

#include <win/types.h>

#define SHFS_SHOWTASKBAR 0x0001
#define SHFS_HIDETASKBAR 0x0002
#define SHFS_SHOWSIPBUTTON 0x0004
#define SHFS_HIDESIPBUTTON 0x0008
#define SHFS_SHOWSTARTICON 0x0010
#define SHFS_HIDESTARTICON 0x0020

// FALSE for a window of another process or none, or for no known flag.
BOOL SHFullScreen(HWND hwnd, DWORD state);
