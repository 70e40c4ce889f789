// The Today screen's item interface: the record the screen keeps per item, the messages it
// sends to an item window and the two an item sends back, and the colour indexes it answers.
// Items are libraries the screen loads into its own process: pointers in these messages never
// cross a process.
#pragma once

#include <win/types.h>
#include <win/gdi.h>
#include <win/messages.h>
#include <win/structure_sizes.h>

enum TODAYLISTITEMTYPE { tlitOwnerInfo = 0, tlitAppointments, tlitMail, tlitTasks, tlitCustom, tlitNil };

// The longest item name the record holds, its terminating zero included.
#define MAX_ITEMNAME 32

struct TODAYLISTITEM {
  WCHAR szName[MAX_ITEMNAME];
  TODAYLISTITEMTYPE tlit;
  DWORD dwOrder;
  DWORD cyp;  // the item's height in pixels; the item updates it on WM_TODAYCUSTOM_QUERYREFRESHCACHE
  BOOL fEnabled;
  BOOL fOptions;
  DWORD grfFlags;
  WCHAR szDLLPath[MAX_PATH];
  HINSTANCE hinstDLL;
  HWND hwndCustom;
  BOOL fSizeOnDraw;
  BYTE* prgbCachedData;
  DWORD cbCachedData;
};
QOR_PIN_OFFSET(TODAYLISTITEM, szName, 0, 0);
QOR_PIN_OFFSET(TODAYLISTITEM, tlit, 64, 64);
QOR_PIN_OFFSET(TODAYLISTITEM, dwOrder, 68, 68);
QOR_PIN_OFFSET(TODAYLISTITEM, cyp, 72, 72);
QOR_PIN_OFFSET(TODAYLISTITEM, fEnabled, 76, 76);
QOR_PIN_OFFSET(TODAYLISTITEM, fOptions, 80, 80);
QOR_PIN_OFFSET(TODAYLISTITEM, grfFlags, 84, 84);
QOR_PIN_OFFSET(TODAYLISTITEM, szDLLPath, 88, 88);
QOR_PIN_OFFSET(TODAYLISTITEM, hinstDLL, 608, 608);
QOR_PIN_OFFSET(TODAYLISTITEM, hwndCustom, 612, 616);
QOR_PIN_OFFSET(TODAYLISTITEM, fSizeOnDraw, 616, 624);
QOR_PIN_OFFSET(TODAYLISTITEM, prgbCachedData, 620, 632);
QOR_PIN_OFFSET(TODAYLISTITEM, cbCachedData, 624, 640);
QOR_PIN_SIZE(TODAYLISTITEM, 628, 648);

// The item's window from ordinal 240 (the screen's parent window is the second argument), and
// the options dialog procedure at ordinal 241.
typedef HWND (*PFNCUSTOMINITIALIZEITEM)(TODAYLISTITEM* item, HWND parent);
typedef BOOL (*PFNCUSTOMOPTIONSDLGPROC)(HWND dialog, UINT message, UINT wParam, LONG_PTR lParam);

#define ORDINAL_INITIALIZEITEM 240
#define ORDINAL_OPTIONSDIALOGPROC 241
// The item library's dialog template that the screen shows with the ordinal 241 procedure; the
// procedure's WM_INITDIALOG gets the item's TODAYLISTITEM.
#define IDD_TODAY_CUSTOM 500

// Sent by the screen to an item window.
#define WM_TODAYCUSTOM_CLEARCACHE (WM_USER + 242)
#define WM_TODAYCUSTOM_QUERYREFRESHCACHE (WM_USER + 243)  // wParam: the TODAYLISTITEM; 1 = height changed
#define WM_TODAYCUSTOM_RECEIVEDSELECTION (WM_USER + 244)  // wParam: the key that brought the selection
#define WM_TODAYCUSTOM_LOSTSELECTION (WM_USER + 245)
#define WM_TODAYCUSTOM_USERNAVIGATION (WM_USER + 246)  // wParam: the key; 0 = the selection leaves the item
#define WM_TODAYCUSTOM_ACTION (WM_USER + 247)

// Sent by an item to the screen.
#define TODAYM_GETCOLOR (WM_USER + 100)        // wParam: a TODAYCOLOR_* index; the colour
#define TODAYM_DRAWWATERMARK (WM_USER + 101)   // lParam: TODAYDRAWWATERMARKINFO
#define TODAYM_TOOKSELECTION (WM_USER + 102)

#define TODAYCOLOR_TEXT 0x10000004
#define TODAYCOLOR_HIGHLIGHT 0x10000022
#define TODAYCOLOR_HIGHLIGHTEDTEXT 0x10000023

struct TODAYDRAWWATERMARKINFO {
  HDC hdc;
  RECT rc;    // in the item window's coordinates
  HWND hwnd;  // the item window
};
QOR_PIN_OFFSET(TODAYDRAWWATERMARKINFO, rc, 4, 8);
QOR_PIN_OFFSET(TODAYDRAWWATERMARKINFO, hwnd, 20, 24);
QOR_PIN_SIZE(TODAYDRAWWATERMARKINFO, 24, 32);
