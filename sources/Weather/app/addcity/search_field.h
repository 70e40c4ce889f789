// The search field of the By Name and By Airport pages. The pages raise the input panel when
// they open, except on square screens, whose devices carry a keyboard and whose lists the panel
// would hide: there the field keeps the focus for the keys while the panel stays down, and a
// tap on the field (the pen asking to type) raises it.
#pragma once

#include "addcity/add_city_frame.h"

#include <window_library/window_impl.h>

class CSearchField : public CWindowImpl<CSearchField> {
 public:
  BEGIN_MSG_MAP(CSearchField)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnPenDown)
  END_MSG_MAP()

  // Takes the page's edit; on a square screen the panel then follows taps, not the focus (the
  // page makes no input-panel preference control there).
  void Attach(HWND edit) {
    if (m_hWnd == nullptr && edit != nullptr) SubclassWindow(edit);
  }

 private:
  LRESULT OnPenDown(UINT, WPARAM, LPARAM, BOOL& handled) {
    RaiseInputPanel(::GetParent(m_hWnd), true);
    handled = FALSE;  // the edit places its caret as ever
    return 0;
  }
};
