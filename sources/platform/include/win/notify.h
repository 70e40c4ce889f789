// WM_NOTIFY: the record every control notification starts with, and the codes shared by the
// common controls.
#pragma once

#include <win/types.h>

struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
typedef NMHDR* LPNMHDR;

#define NM_FIRST 0u
#define NM_OUTOFMEMORY (NM_FIRST - 1)
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)

// An item text the control asks its parent for when it needs it.
#define LPSTR_TEXTCALLBACKW (reinterpret_cast<LPWSTR>(static_cast<LONG_PTR>(-1)))
#define LPSTR_TEXTCALLBACK LPSTR_TEXTCALLBACKW

namespace qor::controls {

// Sends WM_NOTIFY with `header` (its hwndFrom, idFrom and code filled in here) to the control's
// parent; the parent's answer, or 0 without a parent.
LRESULT SendNotify(HWND control, UINT code, NMHDR* header);

}  // namespace qor::controls
