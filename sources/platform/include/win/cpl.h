// Control Panel applets: libraries named "*.cpl" that export CPlApplet, which the Control Panel
// calls with the messages below. A caller written for the device passes or checks the device's
// 32-bit record size (468) in NEWCPLINFO; the fields are always at our own layout
// (win/structure_sizes.h says how that follows the device's).
#pragma once

#include <win/structure_sizes.h>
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
QOR_PIN_OFFSET(NEWCPLINFOW, dwFlags, 4, 4);
QOR_PIN_OFFSET(NEWCPLINFOW, dwHelpContext, 8, 8);
QOR_PIN_OFFSET(NEWCPLINFOW, lData, 12, 16);
QOR_PIN_OFFSET(NEWCPLINFOW, hIcon, 16, 24);
QOR_PIN_OFFSET(NEWCPLINFOW, szName, 20, 32);
QOR_PIN_OFFSET(NEWCPLINFOW, szInfo, 84, 96);
QOR_PIN_OFFSET(NEWCPLINFOW, szHelpFile, 212, 224);
QOR_PIN_SIZE(NEWCPLINFOW, 468, 480);

// The entry an applet describes on CPL_INQUIRE: resource ids of its icon, name and description.
struct CPLINFO {
  int idIcon;
  int idName;
  int idInfo;
  LONG_PTR lData;
};
typedef CPLINFO* LPCPLINFO;
QOR_PIN_OFFSET(CPLINFO, idName, 4, 4);
QOR_PIN_OFFSET(CPLINFO, idInfo, 8, 8);
QOR_PIN_OFFSET(CPLINFO, lData, 12, 16);
QOR_PIN_SIZE(CPLINFO, 16, 24);

// NEWCPLINFO's size on the device.
#define NEWCPLINFO_DEVICE_SIZE 468u

typedef LONG(CALLBACK* APPLET_PROC)(HWND hwndCpl, UINT msg, LPARAM lParam1, LPARAM lParam2);
