// Property sheets: a modal window of pages filling the screen below the task bar, each page a
// child dialog made the first time it shows, chosen by the tabs along the bottom; the sheet's OK
// (the task bar's Done) asks every page that was shown to apply, and Cancel to reset.
#pragma once

#include <win/dialogs.h>
#include <win/notify.h>
#include <win/tab_control.h>

struct PropSheetPageTag;
typedef PropSheetPageTag* HPROPSHEETPAGE;

struct PROPSHEETPAGEW;
typedef UINT(CALLBACK* LPFNPSPCALLBACKW)(HWND hwnd, UINT message, PROPSHEETPAGEW* page);
typedef int(CALLBACK* PFNPROPSHEETCALLBACK)(HWND sheet, UINT message, LPARAM lParam);

// ---- page ------------------------------------------------------------------------------------
#define PSP_DEFAULT 0x0000u
#define PSP_DLGINDIRECT 0x0001u
#define PSP_USETITLE 0x0008u
#define PSP_USECALLBACK 0x0080u

// Page callback messages.
#define PSPCB_ADDREF 0
#define PSPCB_RELEASE 1
#define PSPCB_CREATE 2

struct PROPSHEETPAGEW {
  DWORD dwSize;
  DWORD dwFlags;
  HINSTANCE hInstance;
  union {
    LPCWSTR pszTemplate;
    LPCDLGTEMPLATE pResource;  // with PSP_DLGINDIRECT
  };
  union {
    HICON hIcon;
    LPCWSTR pszIcon;
  };
  LPCWSTR pszTitle;  // with PSP_USETITLE; otherwise the template's caption
  DLGPROC pfnDlgProc;
  LPARAM lParam;
  LPFNPSPCALLBACKW pfnCallback;  // with PSP_USECALLBACK
  UINT* pcRefParent;
};
typedef PROPSHEETPAGEW PROPSHEETPAGE;
typedef PROPSHEETPAGEW* LPPROPSHEETPAGEW;
typedef PROPSHEETPAGEW* LPPROPSHEETPAGE;
typedef const PROPSHEETPAGEW* LPCPROPSHEETPAGEW;
typedef const PROPSHEETPAGEW* LPCPROPSHEETPAGE;

// ---- sheet -----------------------------------------------------------------------------------
#define PSH_DEFAULT 0x0000u
#define PSH_PROPSHEETPAGE 0x0008u  // ppsp holds the pages themselves, not handles
#define PSH_USEPSTARTPAGE 0x0040u
#define PSH_USECALLBACK 0x0100u
#define PSH_MAXIMIZE 0x2000u  // the device's full-screen sheet

// Sheet callback message: the sheet window is made, its pages not yet.
#define PSCB_INITIALIZED 1

struct PROPSHEETHEADERW {
  DWORD dwSize;
  DWORD dwFlags;
  HWND hwndParent;
  HINSTANCE hInstance;
  union {
    HICON hIcon;
    LPCWSTR pszIcon;
  };
  LPCWSTR pszCaption;
  UINT nPages;
  union {
    UINT nStartPage;
    LPCWSTR pStartPage;
  };
  union {
    LPCPROPSHEETPAGEW ppsp;
    HPROPSHEETPAGE* phpage;
  };
  PFNPROPSHEETCALLBACK pfnCallback;
};
typedef PROPSHEETHEADERW PROPSHEETHEADER;
typedef PROPSHEETHEADERW* LPPROPSHEETHEADERW;
typedef PROPSHEETHEADERW* LPPROPSHEETHEADER;
typedef const PROPSHEETHEADERW* LPCPROPSHEETHEADERW;
typedef const PROPSHEETHEADERW* LPCPROPSHEETHEADER;

// ---- notifications to pages ------------------------------------------------------------------
#define PSN_FIRST (0u - 200u)
#define PSN_SETACTIVE (PSN_FIRST - 0)
#define PSN_KILLACTIVE (PSN_FIRST - 1)
#define PSN_APPLY (PSN_FIRST - 2)
#define PSN_RESET (PSN_FIRST - 3)
#define PSN_HELP (PSN_FIRST - 5)
#define PSN_QUERYCANCEL (PSN_FIRST - 9)

// A page's answers (through DWLP_MSGRESULT).
#define PSNRET_NOERROR 0
#define PSNRET_INVALID 1
#define PSNRET_INVALID_NOCHANGEPAGE 2

// lParam of PSN_APPLY and PSN_RESET: TRUE when the sheet is closing with OK (always, here).
struct PSHNOTIFY {
  NMHDR hdr;
  LPARAM lParam;
};
typedef PSHNOTIFY* LPPSHNOTIFY;

// ---- messages to the sheet -------------------------------------------------------------------
#define PSM_SETCURSEL (WM_USER + 101)
#define PSM_CHANGED (WM_USER + 104)
#define PSM_UNCHANGED (WM_USER + 109)
#define PSM_APPLY (WM_USER + 110)
#define PSM_PRESSBUTTON (WM_USER + 113)
#define PSM_GETTABCONTROL (WM_USER + 116)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)

#define PSBTN_OK 1
#define PSBTN_CANCEL 5

// ---- calls -----------------------------------------------------------------------------------
// The page record is copied (the device's dwSize, 40, is accepted as well as ours).
HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW page);
BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page);
// Runs the sheet modally: 1 when it closed with OK, 0 with Cancel, -1 when it could not be made.
INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header);

#define CreatePropertySheetPage CreatePropertySheetPageW
#define PropertySheet PropertySheetW

inline BOOL PropSheet_SetCurSel(HWND sheet, HPROPSHEETPAGE page, int index) {
  return static_cast<BOOL>(SendMessageW(sheet, PSM_SETCURSEL, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(page)));
}
inline HWND PropSheet_GetCurrentPageHwnd(HWND sheet) {
  return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}
inline HWND PropSheet_GetTabControl(HWND sheet) {
  return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
}
