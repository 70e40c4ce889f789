// The class libraries' command bar: on this device it is the menu bar of its window, made
// empty, with the control id the library gives it.
#include "control_base.h"

BOOL CommandBar_Show(HWND bar, BOOL show) {
  if (!IsWindow(bar)) return FALSE;
  ShowWindow(bar, show ? SW_SHOWNA : SW_HIDE);
  return TRUE;
}

HWND CommandBar_Create(HINSTANCE instance, HWND parent, int id) {
  SHMENUBARINFO info{};
  info.cbSize = sizeof info;
  info.hwndParent = parent;
  info.dwFlags = SHCMBF_EMPTYBAR;
  info.hInstRes = instance;
  if (!SHCreateMenuBar(&info)) return nullptr;
  SetWindowLongPtrW(info.hwndMB, GWLP_ID, id);
  return info.hwndMB;
}
