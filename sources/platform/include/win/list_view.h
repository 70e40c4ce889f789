// The list view control ("SysListView32") in report view: columns, rows kept by the control or
// asked of the parent (owner data), single or multiple selection, a small image list, keys and
// pen, and the notifications it sends.
//
// Rows are drawn one line high, text in the control's font; with owner data the control keeps
// only each row's state and asks the parent for a row's text (LVN_GETDISPINFO) when it draws or
// is asked for it, so only the rows on the screen are ever asked for.
#pragma once

#include <win/notify.h>
#include <win/imagelist.h>
#include <win/window.h>

#define WC_LISTVIEW u"SysListView32"

// ---- styles ----------------------------------------------------------------------------------
#define LVS_ICON 0x0000u
// The four view types share the low two bits, picked out with LVS_TYPEMASK; a style of 0x1005
// masks to 0x0001, report view, the view the control draws.
#define LVS_REPORT 0x0001u
#define LVS_SMALLICON 0x0002u
#define LVS_LIST 0x0003u
#define LVS_TYPEMASK 0x0003u
#define LVS_SINGLESEL 0x0004u
#define LVS_SHOWSELALWAYS 0x0008u
#define LVS_SORTASCENDING 0x0010u
#define LVS_SORTDESCENDING 0x0020u
#define LVS_SHAREIMAGELISTS 0x0040u
#define LVS_NOLABELWRAP 0x0080u
// With this style the control stores only each row's state: the row count comes from
// LVM_SETITEMCOUNT and the text from LVN_GETDISPINFO sent to the parent.
#define LVS_OWNERDATA 0x1000u
#define LVS_NOSCROLL 0x2000u
#define LVS_NOCOLUMNHEADER 0x4000u
#define LVS_NOSORTHEADER 0x8000u

// Extended styles are a separate set of bits, given with LVM_SETEXTENDEDLISTVIEWSTYLE rather than
// in the window style, so 0x1 here means grid lines while 0x1 in the window style means
// LVS_REPORT.
#define LVS_EX_GRIDLINES 0x00000001u
#define LVS_EX_FULLROWSELECT 0x00000020u

// ---- messages --------------------------------------------------------------------------------
#define LVM_FIRST 0x1000
// Each message is LVM_FIRST plus an offset, so LVM_SETBKCOLOR is 0x1001 and LVM_SETITEMTEXTW is
// 0x1074.
#define LVM_SETBKCOLOR (LVM_FIRST + 1)
#define LVM_GETIMAGELIST (LVM_FIRST + 2)
#define LVM_SETIMAGELIST (LVM_FIRST + 3)
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_HITTEST (LVM_FIRST + 18)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_SCROLL (LVM_FIRST + 20)
#define LVM_REDRAWITEMS (LVM_FIRST + 21)
#define LVM_DELETECOLUMN (LVM_FIRST + 28)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_GETHEADER (LVM_FIRST + 31)
#define LVM_SETTEXTCOLOR (LVM_FIRST + 36)
#define LVM_SETTEXTBKCOLOR (LVM_FIRST + 38)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)
#define LVM_UPDATE (LVM_FIRST + 42)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_SETITEMCOUNT (LVM_FIRST + 47)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_GETSELECTIONMARK (LVM_FIRST + 66)
#define LVM_SETSELECTIONMARK (LVM_FIRST + 67)
#define LVM_GETITEMW (LVM_FIRST + 75)
#define LVM_SETITEMW (LVM_FIRST + 76)
#define LVM_INSERTITEMW (LVM_FIRST + 77)
#define LVM_GETSTRINGWIDTHW (LVM_FIRST + 87)
#define LVM_GETCOLUMNW (LVM_FIRST + 95)
#define LVM_SETCOLUMNW (LVM_FIRST + 96)
#define LVM_INSERTCOLUMNW (LVM_FIRST + 97)
#define LVM_GETITEMTEXTW (LVM_FIRST + 115)
#define LVM_SETITEMTEXTW (LVM_FIRST + 116)
// The names without a suffix map to the wide-character messages, the only ones defined.
#define LVM_GETITEM LVM_GETITEMW
#define LVM_SETITEM LVM_SETITEMW
#define LVM_INSERTITEM LVM_INSERTITEMW
#define LVM_GETSTRINGWIDTH LVM_GETSTRINGWIDTHW
#define LVM_GETCOLUMN LVM_GETCOLUMNW
#define LVM_SETCOLUMN LVM_SETCOLUMNW
#define LVM_INSERTCOLUMN LVM_INSERTCOLUMNW
#define LVM_GETITEMTEXT LVM_GETITEMTEXTW
#define LVM_SETITEMTEXT LVM_SETITEMTEXTW

// ---- notifications ---------------------------------------------------------------------------
#define LVN_FIRST (0u - 100u)
// Codes count down from LVN_FIRST in unsigned arithmetic: 0u - 100u wraps to 0xFFFFFF9C, and
// LVN_ITEMCHANGED is one below it, 0xFFFFFF9B.
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_INSERTITEM (LVN_FIRST - 2)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)
#define LVN_BEGINDRAG (LVN_FIRST - 9)
#define LVN_ITEMACTIVATE (LVN_FIRST - 14)
#define LVN_KEYDOWN (LVN_FIRST - 55)
// 0u - 177u; the record that goes with it is NMLVDISPINFOW.
#define LVN_GETDISPINFOW (LVN_FIRST - 77)
#define LVN_GETDISPINFO LVN_GETDISPINFOW

// ---- flags -----------------------------------------------------------------------------------
#define LVIF_TEXT 0x0001u
#define LVIF_IMAGE 0x0002u
#define LVIF_PARAM 0x0004u
#define LVIF_STATE 0x0008u
#define LVIF_INDENT 0x0010u
#define LVIF_DI_SETITEM 0x1000u

// State bits go in LVITEMW.state, and only the bits also set in stateMask are read or changed.
#define LVIS_FOCUSED 0x0001u
#define LVIS_SELECTED 0x0002u
#define LVIS_CUT 0x0004u
#define LVIS_DROPHILITED 0x0008u

// Flags for LVM_GETNEXTITEM; they fit in 16 bits, so ListView_GetNextItem can pack them into the
// low word of its lParam.
#define LVNI_ALL 0x0000u
#define LVNI_FOCUSED 0x0001u
#define LVNI_SELECTED 0x0002u
#define LVNI_ABOVE 0x0100u
#define LVNI_BELOW 0x0200u

#define LVCF_FMT 0x0001u
#define LVCF_WIDTH 0x0002u
#define LVCF_TEXT 0x0004u
#define LVCF_SUBITEM 0x0008u
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002

#define LVSCW_AUTOSIZE (-1)
#define LVSCW_AUTOSIZE_USEHEADER (-2)

#define LVHT_NOWHERE 0x0001u
#define LVHT_ONITEMICON 0x0002u
#define LVHT_ONITEMLABEL 0x0004u
#define LVHT_ONITEMSTATEICON 0x0008u
// The three on-row bits joined, 0x000E; test a hit result with a bitwise and against it.
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)
#define LVHT_ABOVE 0x0008u
#define LVHT_BELOW 0x0010u

#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LVIR_SELECTBOUNDS 3

// Selects the image list that LVM_SETIMAGELIST and LVM_GETIMAGELIST act on, passed as wParam.
#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2

// Flags for the lParam of LVM_SETITEMCOUNT; ListView_SetItemCountEx passes them and
// ListView_SetItemCount passes 0.
#define LVSICF_NOINVALIDATEALL 0x00000001u
#define LVSICF_NOSCROLL 0x00000002u

// An iImage of -1 has the parent supply the image through LVN_GETDISPINFO, as it supplies text.
#define I_IMAGECALLBACK (-1)

// ---- records ---------------------------------------------------------------------------------
struct LVCOLUMNW {
  // The LVCF_* bits in mask say which of the fields below are read or filled.
  UINT mask;
  int fmt;
  int cx;
  LPWSTR pszText;
  int cchTextMax;
  int iSubItem;
};
typedef LVCOLUMNW LVCOLUMN;
typedef LVCOLUMNW* LPLVCOLUMNW;
typedef LVCOLUMNW* LPLVCOLUMN;

struct LVITEMW {
  // The LVIF_* bits in mask say which fields carry data; for LVIF_STATE only the bits of stateMask
  // count.
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
  int iIndent;
};
typedef LVITEMW LVITEM;
typedef LVITEMW* LPLVITEMW;
typedef LVITEMW* LPLVITEM;

struct LVHITTESTINFO {
  // pt is the point to test; flags, iItem and iSubItem hold the result.
  POINT pt;
  UINT flags;
  int iItem;
  int iSubItem;
};
typedef LVHITTESTINFO* LPLVHITTESTINFO;

// LVN_ITEMCHANGING/CHANGED, LVN_INSERTITEM, LVN_DELETEITEM, LVN_DELETEALLITEMS, LVN_BEGINDRAG,
// LVN_COLUMNCLICK.
struct NMLISTVIEW {
  // hdr comes first, so a pointer to the notification header can be cast to this record once its
  // code is known.
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
};
typedef NMLISTVIEW* LPNMLISTVIEW;

// NM_CLICK, NM_DBLCLK, LVN_ITEMACTIVATE.
struct NMITEMACTIVATE {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
  UINT uKeyFlags;
};
typedef NMITEMACTIVATE* LPNMITEMACTIVATE;

// LVN_GETDISPINFO: the parent fills item.pszText (up to cchTextMax characters with the
// terminator) or points it at its own string, and item.iImage when asked.
struct NMLVDISPINFOW {
  NMHDR hdr;
  LVITEMW item;
};
typedef NMLVDISPINFOW NMLVDISPINFO;
typedef NMLVDISPINFOW LV_DISPINFO;

#pragma pack(push, 1)
// Packed to one byte, so flags follows wVKey with no padding, at sizeof(NMHDR) + 2 bytes.
struct NMLVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};
#pragma pack(pop)
typedef NMLVKEYDOWN* LPNMLVKEYDOWN;

// ---- message helpers, as code written for the device calls them ------------------------------
inline BOOL ListView_SetItemCount(HWND hwnd, int count) {
  // The count goes in wParam; lParam 0 means no LVSICF flags.
  return static_cast<BOOL>(SendMessageW(hwnd, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), 0));
}
inline BOOL ListView_SetItemCountEx(HWND hwnd, int count, DWORD flags) {
  return static_cast<BOOL>(SendMessageW(hwnd, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), static_cast<LPARAM>(flags)));
}
inline int ListView_GetItemCount(HWND hwnd) { return static_cast<int>(SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0)); }
inline int ListView_GetNextItem(HWND hwnd, int start, UINT flags) {
  // start goes in wParam as given, and flags go in the low word of lParam.
  return static_cast<int>(SendMessageW(hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(start), MAKELPARAM(flags, 0)));
}
inline BOOL ListView_EnsureVisible(HWND hwnd, int index, BOOL partialOk) {
  // partialOk travels as lParam.
  return static_cast<BOOL>(SendMessageW(hwnd, LVM_ENSUREVISIBLE, static_cast<WPARAM>(index), partialOk));
}
inline DWORD ListView_SetExtendedListViewStyle(HWND hwnd, DWORD style) {
  return static_cast<DWORD>(SendMessageW(hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(style)));
}
inline BOOL ListView_SetColumnWidth(HWND hwnd, int column, int width) {
  // The width goes in the low word of lParam, with 0 as the high word.
  return static_cast<BOOL>(SendMessageW(hwnd, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MAKELPARAM(width, 0)));
}
inline int ListView_HitTest(HWND hwnd, LVHITTESTINFO* info) {
  // The result is the row index the control returns; the point and the hit flags travel in info.
  return static_cast<int>(SendMessageW(hwnd, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(info)));
}
inline BOOL ListView_DeleteAllItems(HWND hwnd) { return static_cast<BOOL>(SendMessageW(hwnd, LVM_DELETEALLITEMS, 0, 0)); }
inline HIMAGELIST ListView_SetImageList(HWND hwnd, HIMAGELIST list, int which) {
  // The previous image list of that kind comes back as the result.
  return reinterpret_cast<HIMAGELIST>(
      SendMessageW(hwnd, LVM_SETIMAGELIST, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(list)));
}
inline BOOL ListView_RedrawItems(HWND hwnd, int first, int last) {
  return static_cast<BOOL>(SendMessageW(hwnd, LVM_REDRAWITEMS, static_cast<WPARAM>(first), static_cast<LPARAM>(last)));
}
// Sets state bits of one row, or of every row for index -1.
inline BOOL ListView_SetItemState(HWND hwnd, int index, UINT state, UINT mask) {
  // Zeroed first so that every field the message does not use is 0. Only the bits in mask change:
  // for example, state LVIS_SELECTED with mask LVIS_SELECTED | LVIS_FOCUSED selects the row and
  // clears its focus.
  LVITEMW item{};
  item.stateMask = mask;
  item.state = state;
  return static_cast<BOOL>(SendMessageW(hwnd, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}
