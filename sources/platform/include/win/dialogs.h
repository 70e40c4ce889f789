// Dialog templates as stored in a module or built in memory, with their styles, and the
// dialog messages and codes.
//
// A template holds sizes in dialog units: a horizontal unit is a quarter of the average
// character width of the dialog's font, a vertical unit an eighth of its height.
#pragma once

#include <win/message_box.h>
#include <win/types.h>
#include <win/window.h>


// ---- template styles -------------------------------------------------------------------------
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L
#define DS_SETFOREGROUND 0x200L
#define DS_3DLOOK 0x0004L
#define DS_FIXEDSYS 0x0008L
#define DS_CONTROL 0x0400L
#define DS_CENTER 0x0800L
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

#pragma pack(push, 2)
struct DLGTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  WORD cdit;
  short x;
  short y;
  short cx;
  short cy;
  // then: menu, class, caption (each 0x0000, 0xFFFF + ordinal, or text), [point size, face],
  // then the items, each DWORD-aligned
};
struct DLGITEMTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  short x;
  short y;
  short cx;
  short cy;
  WORD id;
  // then: class, text (0xFFFF + ordinal or text), WORD creation data size and the data
};
#pragma pack(pop)
typedef DLGTEMPLATE* LPDLGTEMPLATE;
typedef const DLGTEMPLATE* LPCDLGTEMPLATE;
typedef DLGTEMPLATE* LPDLGTEMPLATEW;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEW;

typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// ---- messages and codes ----------------------------------------------------------------------
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B
#define WM_NEXTDLGCTL 0x0028

#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// Dialog window extra values (Get/SetWindowLongPtr), pointer-sized.
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC 8
#define DWLP_USER 16
#define DWL_MSGRESULT DWLP_MSGRESULT
#define DWL_DLGPROC DWLP_DLGPROC
#define DWL_USER DWLP_USER
#define DLGWINDOWEXTRA 32

// Window class of dialogs made from templates that name no class of their own. A template that
// names its own class must register it with cbWndExtra of at least DLGWINDOWEXTRA and pass what
// it does not handle to DefDlgProc.
#define WC_DIALOG u"Dialog"
// A child window whose children take part in its parent dialog's Tab and arrow keys (a child
// dialog made with DS_CONTROL gets it).
#define WS_EX_CONTROLPARENT 0x00010000L

// ---- making dialogs --------------------------------------------------------------------------
// A template from a module is checked against its resource size; an in-memory template carries
// no size, so it is read as far as its own counts say (the caller promises it is whole). A
// malformed template, a control class that does not exist or a control that refuses to be made
// fails the dialog: null (modeless) or -1 (modal), with the last error set.
HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent, DLGPROC proc, LPARAM initParam);
HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate, HWND parent, DLGPROC proc,
                                LPARAM initParam);
// Modal: the owner (the top-level window of `owner`) is disabled while the dialog runs and
// enabled again before the dialog goes. The loop ends on EndDialog, or when WM_QUIT arrives (the
// quit is posted again and the result is 0).
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc, LPARAM initParam);
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate, HWND owner, DLGPROC proc,
                                LPARAM initParam);
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// ---- keyboard --------------------------------------------------------------------------------
// Handles a message for the dialog if it is one of the dialog's or its controls' (Tab, arrows in
// groups, Enter, Esc, with each control's WM_GETDLGCODE), dispatching the others itself; FALSE
// when the message is for no window of the dialog.
BOOL IsDialogMessageW(HWND dialog, LPMSG msg);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// ---- dialog units ----------------------------------------------------------------------------
// Low word: the system font's average character width; high word: its height.
LONG GetDialogBaseUnits();
// Dialog units of the dialog's font to pixels.
BOOL MapDialogRect(HWND dialog, LPRECT rect);

// ---- items -----------------------------------------------------------------------------------
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int maxCount);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// Leading and trailing blanks are allowed; anything else than a number, or one out of range,
// gives 0 with *translated FALSE.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks `check` and clears the other buttons whose ids lie in first..last.
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);

#define CreateDialogParam CreateDialogParamW
#define CreateDialogIndirectParam CreateDialogIndirectParamW
#define DialogBoxParam DialogBoxParamW
#define DialogBoxIndirectParam DialogBoxIndirectParamW
#define CreateDialog(i, t, p, f) CreateDialogParamW(i, t, p, f, 0)
#define CreateDialogIndirect(i, t, p, f) CreateDialogIndirectParamW(i, t, p, f, 0)
#define DialogBox(i, t, p, f) DialogBoxParamW(i, t, p, f, 0)
#define DialogBoxIndirect(i, t, p, f) DialogBoxIndirectParamW(i, t, p, f, 0)
#define DefDlgProc DefDlgProcW
#define IsDialogMessage IsDialogMessageW
#define SetDlgItemText SetDlgItemTextW
#define GetDlgItemText GetDlgItemTextW
#define SendDlgItemMessage SendDlgItemMessageW
