/*
 * Routes a pop-up menu's command to the screen beneath it after closing the menu. It places the
 * menu beside its anchor inside the window and opens it as an overlay.
 */
#include "popup_menu.h"

#include <algorithm>
#include <new>

namespace XmlLayouts {

HRESULT CPopupMenuObject::OnEvent(const DIALOG_OBJECT_INFO* info, int code, LPARAM parameter, void* record) {
  // Events other than commands, or a menu lacking a screen, info or manager, go to the base
  // dialog.
  if (code != DIALOG_EVENT_COMMAND || !m_screen || !info || !info->manager)
    return CDialogWithControls::OnEvent(info, code, parameter, record);
  // The menu goes first, so that a screen the command opens lies over the screen, not the menu.
  const CComPtr<IDialogObject> screen(m_screen);
  // These local references keep the screen and manager alive while CloseDialog ends the menu that
  // holds m_screen.
  const CComPtr<IDialogManager> manager(info->manager);
  manager->CloseDialog();
  DIALOG_OBJECT_INFO screenInfo;
  screenInfo.manager = manager.Get();
  return screen->OnEvent(&screenInfo, code, parameter, record);
}

POINT CPopupMenuObject::PlaceContent(const RECT& bounds, SIZE window) {
  const LONG width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
  const RECT& button = m_anchor.button;
  // A soft key without a button on the screen: its bar is the window's bottom edge.
  const bool shown = button.right > button.left && button.bottom > button.top;
  const bool leftEnd = m_anchor.side == POPUP_ANCHOR::LEFT_END ||
                       (m_anchor.side == POPUP_ANCHOR::NEARER_END && shown && button.left + button.right < window.cx);
  LONG left = 0;
  if (leftEnd)
    left = shown ? button.left : 0;
  else
    left = (shown ? button.right : window.cx) - width;
  LONG top = (shown ? button.top : window.cy) - height;
  // A 100-wide menu at left 180 in a 240-wide window is pulled back to 140.
  left = std::max<LONG>(0, std::min<LONG>(left, window.cx - width));
  top = std::max<LONG>(0, std::min<LONG>(top, window.cy - height));
  // The result is the shift from the laid-out bounds to the chosen spot, not the spot itself.
  return POINT{left - bounds.left, top - bounds.top};
}

HRESULT OpenPopupMenu(IDialogManager* manager, LPCWSTR layout, IDialogObject* screen, const POPUP_ANCHOR& anchor) {
  if (!manager || !layout || !screen) return E_INVALIDARG;
  CPopupMenuObject* menu = new (std::nothrow) CPopupMenuObject(screen, anchor);
  if (!menu) return E_OUTOFMEMORY;
  menu->AddRef();
  const HRESULT hr = manager->OpenDialog(layout, DIALOG_PUSH_OVERLAY, menu);
  // The reference held across OpenDialog is dropped, so the menu lives only as long as the manager
  // keeps it.
  menu->Release();
  return hr;
}

}  // namespace XmlLayouts
