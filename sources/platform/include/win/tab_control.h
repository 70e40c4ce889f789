// The tab control ("SysTabControl32") as property sheets use it on the device: one row of tabs
// along its bottom edge; a tap or the left and right keys choose a tab, and the parent is asked
// before and told after.
#pragma once

#include <win/notify.h>
#include <win/window.h>

// Declares the tab control's class name, styles, messages, notification codes and records, and a
// few inline helpers. Each helper sends its TCM_ message to the control through SendMessageW and
// narrows the LRESULT to int.
#define WC_TABCONTROL u"SysTabControl32"

#define TCS_BOTTOM 0x0002u
#define TCS_MULTILINE 0x0200u
#define TCS_FOCUSNEVER 0x8000u

#define TCM_FIRST 0x1300
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_HITTEST (TCM_FIRST + 13)
#define TCM_ADJUSTRECT (TCM_FIRST + 40)
// Only the wide forms exist; the plain names below are aliases for them.
#define TCM_GETITEMW (TCM_FIRST + 60)
#define TCM_SETITEMW (TCM_FIRST + 61)
#define TCM_INSERTITEMW (TCM_FIRST + 62)
#define TCM_GETITEM TCM_GETITEMW
#define TCM_SETITEM TCM_SETITEMW
#define TCM_INSERTITEM TCM_INSERTITEMW

// 0u - 550u wraps to a large unsigned value; the notification codes count down from it, so
// TCN_SELCHANGING sits two below TCN_FIRST.
#define TCN_FIRST (0u - 550u)
#define TCN_KEYDOWN (TCN_FIRST - 0)
#define TCN_SELCHANGE (TCN_FIRST - 1)
#define TCN_SELCHANGING (TCN_FIRST - 2)

#define TCIF_TEXT 0x0001u
#define TCIF_IMAGE 0x0002u
#define TCIF_PARAM 0x0008u

#define TCHT_NOWHERE 0x0001u
#define TCHT_ONITEMICON 0x0002u
#define TCHT_ONITEMLABEL 0x0004u
// Both bits together (0x0006), so a test against it matches a hit on the icon or the label.
#define TCHT_ONITEM (TCHT_ONITEMICON | TCHT_ONITEMLABEL)

struct TCITEMW {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};
typedef TCITEMW TCITEM;
typedef TCITEMW* LPTCITEMW;
typedef TCITEMW* LPTCITEM;

struct TCHITTESTINFO {
  POINT pt;
  UINT flags;
};
typedef TCHITTESTINFO* LPTCHITTESTINFO;

#pragma pack(push, 1)
// Packed to one byte: flags follows wVKey directly, with no padding between them.
struct NMTCKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};
#pragma pack(pop)

inline int TabCtrl_GetCurSel(HWND hwnd) { return static_cast<int>(SendMessageW(hwnd, TCM_GETCURSEL, 0, 0)); }
inline int TabCtrl_SetCurSel(HWND hwnd, int index) {
  return static_cast<int>(SendMessageW(hwnd, TCM_SETCURSEL, static_cast<WPARAM>(index), 0));
}
inline int TabCtrl_GetItemCount(HWND hwnd) { return static_cast<int>(SendMessageW(hwnd, TCM_GETITEMCOUNT, 0, 0)); }
// The index travels in wParam and the item's address in lParam.
inline int TabCtrl_InsertItem(HWND hwnd, int index, const TCITEMW* item) {
  return static_cast<int>(SendMessageW(hwnd, TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
}
// The rectangle is passed by address for the control to rewrite in place; the message's result is
// discarded.
inline void TabCtrl_AdjustRect(HWND hwnd, BOOL larger, RECT* rect) {
  SendMessageW(hwnd, TCM_ADJUSTRECT, static_cast<WPARAM>(larger), reinterpret_cast<LPARAM>(rect));
}
