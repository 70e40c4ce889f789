#include "popup_menu.h"

#include <new>

namespace XmlLayouts {

HRESULT CPopupMenuObject::OnEvent(const DIALOG_OBJECT_INFO* info, int code, LPARAM parameter, void* record) {
  if (code != DIALOG_EVENT_COMMAND || !m_screen || !info || !info->manager)
    return CDialogWithControls::OnEvent(info, code, parameter, record);
  // The menu goes first, so that a screen the command opens lies over the screen, not the menu.
  const CComPtr<IDialogObject> screen(m_screen);
  const CComPtr<IDialogManager> manager(info->manager);
  manager->CloseDialog();
  DIALOG_OBJECT_INFO screenInfo;
  screenInfo.manager = manager.Get();
  return screen->OnEvent(&screenInfo, code, parameter, record);
}

HRESULT OpenPopupMenu(IDialogManager* manager, LPCWSTR layout, IDialogObject* screen) {
  if (!manager || !layout || !screen) return E_INVALIDARG;
  CPopupMenuObject* menu = new (std::nothrow) CPopupMenuObject(screen);
  if (!menu) return E_OUTOFMEMORY;
  menu->AddRef();
  const HRESULT hr = manager->OpenDialog(layout, DIALOG_PUSH_OVERLAY, menu);
  menu->Release();
  return hr;
}

}  // namespace XmlLayouts
