// A pop-up menu over a screen, opened by a menu button that names the menu's layout: the entry
// the user picks closes the menu, then reaches the screen's own object as that entry's command,
// as if a button of the screen had sent it. A tap beside the menu closes it with no command.
#pragma once

#include "IDialogManager.h"
#include "com_ptr.h"
#include "dialog_with_controls.h"

namespace XmlLayouts {

class CPopupMenuObject : public CDialogWithControls {
 public:
  explicit CPopupMenuObject(IDialogObject* screen) : m_screen(screen) {}
  STDMETHOD(OnEvent)(const DIALOG_OBJECT_INFO* info, int code, LPARAM parameter, void* record) override;

 private:
  CComPtr<IDialogObject> m_screen;
};

// Opens `layout` as a pop-up over the top screen, whose object is `screen`.
HRESULT OpenPopupMenu(IDialogManager* manager, LPCWSTR layout, IDialogObject* screen);

}  // namespace XmlLayouts
