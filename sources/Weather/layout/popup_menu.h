// A pop-up menu over a screen, opened by a menu button that names the menu's layout: the entry
// the user picks closes the menu, then reaches the screen's own object as that entry's command,
// as if a button of the screen had sent it. A tap beside the menu closes it with no command.
// The menu stands on the button that opened it, above the bar: the left soft key's menu at the
// bar's left end, the right one's at its right end, kept inside the window. Opened by a key, it opens
// with its first entry selected.
#pragma once

#include "IDialogManager.h"
#include "com_ptr.h"
#include "dialog_placement.h"
#include "dialog_with_controls.h"

namespace XmlLayouts {

// Where a menu opens from.
struct POPUP_ANCHOR {
  RECT button{0, 0, 0, 0};  // the button in window coordinates; empty: a soft key with no button shown
  // the bar's end the menu grows from: NEARER_END is the end nearer the button's middle
  enum Side { LEFT_END, RIGHT_END, NEARER_END } side = RIGHT_END;
  bool byKey = false;  // a key opened it (not the pen)
};

class CPopupMenuObject : public CDialogWithControls, public CDialogPlacement {
 public:
  CPopupMenuObject(IDialogObject* screen, const POPUP_ANCHOR& anchor) : m_screen(screen), m_anchor(anchor) {}
  STDMETHOD(OnEvent)(const DIALOG_OBJECT_INFO* info, int code, LPARAM parameter, void* record) override;
  POINT PlaceContent(const RECT& bounds, SIZE window) override;
  bool SelectsFirstEntry() override { return m_anchor.byKey; }

 private:
  CComPtr<IDialogObject> m_screen;
  POPUP_ANCHOR m_anchor;
};

// Opens `layout` as a pop-up over the top screen, whose object is `screen`.
HRESULT OpenPopupMenu(IDialogManager* manager, LPCWSTR layout, IDialogObject* screen, const POPUP_ANCHOR& anchor);

}  // namespace XmlLayouts
