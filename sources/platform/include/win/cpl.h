// Control Panel applets: libraries named "*.cpl" that export CPlApplet, which the Control Panel
// calls with the messages below. A caller written for the device passes or checks the device's
// 32-bit record size (468) in NEWCPLINFO; the fields are always at our own layout.
#pragma once

#include <win/types.h>

#define CPL_INIT 1
#define CPL_GETCOUNT 2
#define CPL_INQUIRE 3
#define CPL_SELECT 4
#define CPL_DBLCLK 5
#define CPL_STOP 6
#define CPL_EXIT 7
#define CPL_NEWINQUIRE 8

struct NEWCPLINFOW {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwHelpContext;
  LONG_PTR lData;
  HICON hIcon;
  WCHAR szName[32];
  WCHAR szInfo[64];
  WCHAR szHelpFile[128];
};
typedef NEWCPLINFOW NEWCPLINFO;
typedef NEWCPLINFOW* LPNEWCPLINFO;

// NEWCPLINFO's size on the device.
#define NEWCPLINFO_DEVICE_SIZE 468u

typedef LONG(CALLBACK* APPLET_PROC)(HWND hwndCpl, UINT msg, LPARAM lParam1, LPARAM lParam2);
