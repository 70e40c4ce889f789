// The tree view control ("SysTreeView32"): items under items, each with a text, images and a
// value; expanded and collapsed by keys, taps on the buttons and messages, with the parent told
// before an item opens or closes and after the selection moves.
//
// Item handles are numbers that the control never gives out twice, so a deleted item's handle
// is simply no item.
#pragma once

#include <win/notify.h>
#include <win/imagelist.h>
#include <win/window.h>

// The class name is a u-prefixed literal, so it is char16_t text like WCHAR and passes wherever an
// LPCWSTR class name is taken.
#define WC_TREEVIEW u"SysTreeView32"

struct TreeItemTag;
// HTREEITEM points to an incomplete type, so it can be stored, compared and passed back to the
// control but never dereferenced; the helpers below move it through message arguments by
// reinterpret_cast.
typedef TreeItemTag* HTREEITEM;

// ---- styles ----------------------------------------------------------------------------------
#define TVS_HASBUTTONS 0x0001u
#define TVS_HASLINES 0x0002u
#define TVS_LINESATROOT 0x0004u
#define TVS_EDITLABELS 0x0008u
#define TVS_DISABLEDRAGDROP 0x0010u
#define TVS_SHOWSELALWAYS 0x0020u

// ---- messages --------------------------------------------------------------------------------
#define TV_FIRST 0x1100
// Messages are offsets from TV_FIRST, and the unsuffixed names alias the W forms, so
// TVM_INSERTITEM is TV_FIRST + 50 = 0x1132.
#define TVM_DELETEITEM (TV_FIRST + 1)
#define TVM_EXPAND (TV_FIRST + 2)
#define TVM_GETITEMRECT (TV_FIRST + 4)
#define TVM_GETCOUNT (TV_FIRST + 5)
#define TVM_GETINDENT (TV_FIRST + 6)
#define TVM_SETINDENT (TV_FIRST + 7)
#define TVM_GETIMAGELIST (TV_FIRST + 8)
#define TVM_SETIMAGELIST (TV_FIRST + 9)
#define TVM_GETNEXTITEM (TV_FIRST + 10)
#define TVM_SELECTITEM (TV_FIRST + 11)
#define TVM_GETVISIBLECOUNT (TV_FIRST + 16)
#define TVM_HITTEST (TV_FIRST + 17)
#define TVM_ENSUREVISIBLE (TV_FIRST + 20)
#define TVM_INSERTITEMW (TV_FIRST + 50)
#define TVM_GETITEMW (TV_FIRST + 62)
#define TVM_SETITEMW (TV_FIRST + 63)
#define TVM_INSERTITEM TVM_INSERTITEMW
#define TVM_GETITEM TVM_GETITEMW
#define TVM_SETITEM TVM_SETITEMW

// ---- notifications ---------------------------------------------------------------------------
#define TVN_FIRST (0u - 400u)
// TVN_FIRST is computed in unsigned arithmetic and each code counts down from it, so
// TVN_SELCHANGEDW is 0u - 451u = 0xFFFFFE3D as a 32-bit UINT; compare notification codes as
// unsigned values.
#define TVN_KEYDOWN (TVN_FIRST - 12)
#define TVN_SELCHANGINGW (TVN_FIRST - 50)
#define TVN_SELCHANGEDW (TVN_FIRST - 51)
#define TVN_GETDISPINFOW (TVN_FIRST - 52)
#define TVN_ITEMEXPANDINGW (TVN_FIRST - 54)
#define TVN_ITEMEXPANDEDW (TVN_FIRST - 55)
#define TVN_DELETEITEMW (TVN_FIRST - 58)
#define TVN_SELCHANGING TVN_SELCHANGINGW
#define TVN_SELCHANGED TVN_SELCHANGEDW
#define TVN_GETDISPINFO TVN_GETDISPINFOW
#define TVN_ITEMEXPANDING TVN_ITEMEXPANDINGW
#define TVN_ITEMEXPANDED TVN_ITEMEXPANDEDW
#define TVN_DELETEITEM TVN_DELETEITEMW

// ---- flags -----------------------------------------------------------------------------------
#define TVIF_TEXT 0x0001u
// These bits go in TVITEMW::mask and name the fields of the record that take part in a get or set.
#define TVIF_IMAGE 0x0002u
#define TVIF_PARAM 0x0004u
#define TVIF_STATE 0x0008u
#define TVIF_HANDLE 0x0010u
#define TVIF_SELECTEDIMAGE 0x0020u
#define TVIF_CHILDREN 0x0040u

// Read and written through TVITEMW::state, with stateMask choosing which of these bits count.
#define TVIS_SELECTED 0x0002u
#define TVIS_BOLD 0x0010u
#define TVIS_EXPANDED 0x0020u
#define TVIS_EXPANDEDONCE 0x0040u

// TVE_TOGGLE is TVE_COLLAPSE | TVE_EXPAND (1 | 2 = 3); TVE_COLLAPSERESET is a separate high bit
// that is combined with the others, as in TVE_COLLAPSE | TVE_COLLAPSERESET = 0x8001.
#define TVE_COLLAPSE 0x0001u
#define TVE_EXPAND 0x0002u
#define TVE_TOGGLE 0x0003u
#define TVE_COLLAPSERESET 0x8000u

// Passed as wParam of TVM_GETNEXTITEM to say which relative of the given item to fetch.
#define TVGN_ROOT 0x0000u
#define TVGN_NEXT 0x0001u
#define TVGN_PREVIOUS 0x0002u
#define TVGN_PARENT 0x0003u
#define TVGN_CHILD 0x0004u
#define TVGN_FIRSTVISIBLE 0x0005u
#define TVGN_NEXTVISIBLE 0x0006u
#define TVGN_PREVIOUSVISIBLE 0x0007u
#define TVGN_CARET 0x0009u

#define TVC_UNKNOWN 0x0000u
#define TVC_BYMOUSE 0x0001u
#define TVC_BYKEYBOARD 0x0002u

// Passed as the which argument of TreeView_SetImageList, which sends it as wParam.
#define TVSIL_NORMAL 0
#define TVSIL_STATE 2

// These are bits in TVHITTESTINFO::flags, so test them with &; TVHT_ONITEM is 0x0002 | 0x0004 =
// 0x0006, and a nonzero flags & TVHT_ONITEM means the point is on the icon or the label.
#define TVHT_NOWHERE 0x0001u
#define TVHT_ONITEMICON 0x0002u
#define TVHT_ONITEMLABEL 0x0004u
#define TVHT_ONITEMINDENT 0x0008u
#define TVHT_ONITEMBUTTON 0x0010u
#define TVHT_ONITEMRIGHT 0x0020u
#define TVHT_ONITEM (TVHT_ONITEMICON | TVHT_ONITEMLABEL)

// Insertion sentinels: -0x10000 converted to ULONG_PTR wraps to the top of the 64-bit range, so
// TVI_ROOT is 0xFFFFFFFFFFFF0000 and the next three follow one apart; they go in hParent or
// hInsertAfter, not in place of real items.
#define TVI_ROOT (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x10000)))
#define TVI_FIRST (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFF)))
#define TVI_LAST (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFE)))
#define TVI_SORT (reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(-0x0FFFD)))

#define I_CHILDRENCALLBACK (-1)

// ---- records ---------------------------------------------------------------------------------
struct TVITEMW {
  UINT mask;
  HTREEITEM hItem;
  UINT state;
  UINT stateMask;
  LPWSTR pszText;
  // cchTextMax is the size of the pszText buffer in WCHARs, not bytes.
  int cchTextMax;
  int iImage;
  int iSelectedImage;
  int cChildren;
  // Pointer-sized, so on this 64-bit build it can hold a pointer as the item's value.
  LPARAM lParam;
};
typedef TVITEMW TVITEM;
typedef TVITEMW* LPTVITEMW;
typedef TVITEMW* LPTVITEM;

// hParent is an item or TVI_ROOT; hInsertAfter is a sibling or one of TVI_FIRST, TVI_LAST and
// TVI_SORT.
struct TVINSERTSTRUCTW {
  HTREEITEM hParent;
  HTREEITEM hInsertAfter;
  TVITEMW item;
};
typedef TVINSERTSTRUCTW TVINSERTSTRUCT;
typedef TVINSERTSTRUCTW* LPTVINSERTSTRUCTW;
typedef TVINSERTSTRUCTW* LPTVINSERTSTRUCT;

struct TVHITTESTINFO {
  POINT pt;
  UINT flags;
  HTREEITEM hItem;
};
typedef TVHITTESTINFO* LPTVHITTESTINFO;

// TVN_SELCHANGING/CHANGED (action TVC_*), TVN_ITEMEXPANDING/EXPANDED (action TVE_*),
// TVN_DELETEITEM (itemOld).
struct NMTREEVIEWW {
  NMHDR hdr;
  UINT action;
  TVITEMW itemOld;
  TVITEMW itemNew;
  POINT ptDrag;
};
typedef NMTREEVIEWW NMTREEVIEW;
typedef NMTREEVIEWW* LPNMTREEVIEWW;
typedef NMTREEVIEWW* LPNMTREEVIEW;

struct NMTVDISPINFOW {
  NMHDR hdr;
  TVITEMW item;
};
typedef NMTVDISPINFOW NMTVDISPINFO;

#pragma pack(push, 1)
// Under pack(1) there is no padding after wVKey, so flags starts two bytes after it rather than
// four; the record is 2 + 4 bytes past hdr.
struct NMTVKEYDOWN {
  NMHDR hdr;
  WORD wVKey;
  UINT flags;
};
#pragma pack(pop)

// ---- message helpers, as code written for the device calls them ------------------------------
inline HTREEITEM TreeView_InsertItem(HWND hwnd, const TVINSERTSTRUCTW* insert) {
  // The insert record's address rides in lParam; the LRESULT that comes back is reinterpreted as
  // the new item's handle.
  return reinterpret_cast<HTREEITEM>(SendMessageW(hwnd, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(insert)));
}
inline BOOL TreeView_DeleteItem(HWND hwnd, HTREEITEM item) {
  return static_cast<BOOL>(SendMessageW(hwnd, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item)));
}
inline BOOL TreeView_Expand(HWND hwnd, HTREEITEM item, UINT code) {
  // The TVE_* code rides in wParam and the item in lParam.
  return static_cast<BOOL>(SendMessageW(hwnd, TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)));
}
inline HTREEITEM TreeView_GetNextItem(HWND hwnd, HTREEITEM item, UINT code) {
  return reinterpret_cast<HTREEITEM>(SendMessageW(hwnd, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}
// Each relative helper is TreeView_GetNextItem with a fixed TVGN_* code; GetSelection and GetRoot
// pass nullptr because TVGN_CARET and TVGN_ROOT start from no item.
inline HTREEITEM TreeView_GetChild(HWND hwnd, HTREEITEM item) { return TreeView_GetNextItem(hwnd, item, TVGN_CHILD); }
inline HTREEITEM TreeView_GetNextSibling(HWND hwnd, HTREEITEM item) {
  return TreeView_GetNextItem(hwnd, item, TVGN_NEXT);
}
inline HTREEITEM TreeView_GetParent(HWND hwnd, HTREEITEM item) { return TreeView_GetNextItem(hwnd, item, TVGN_PARENT); }
inline HTREEITEM TreeView_GetSelection(HWND hwnd) { return TreeView_GetNextItem(hwnd, nullptr, TVGN_CARET); }
inline HTREEITEM TreeView_GetRoot(HWND hwnd) { return TreeView_GetNextItem(hwnd, nullptr, TVGN_ROOT); }
inline BOOL TreeView_SelectItem(HWND hwnd, HTREEITEM item) {
  // Selection always goes through TVGN_CARET in wParam, with the item in lParam.
  return static_cast<BOOL>(SendMessageW(hwnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)));
}
inline BOOL TreeView_EnsureVisible(HWND hwnd, HTREEITEM item) {
  return static_cast<BOOL>(SendMessageW(hwnd, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(item)));
}
inline BOOL TreeView_GetItem(HWND hwnd, TVITEMW* item) {
  return static_cast<BOOL>(SendMessageW(hwnd, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(item)));
}
inline HIMAGELIST TreeView_SetImageList(HWND hwnd, HIMAGELIST list, int which) {
  // which, TVSIL_NORMAL or TVSIL_STATE, is widened to WPARAM, and the control's answer is cast
  // back to HIMAGELIST.
  return reinterpret_cast<HIMAGELIST>(
      SendMessageW(hwnd, TVM_SETIMAGELIST, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(list)));
}
