// Which of the system's own messages carry a pointer into the sender's memory. Such a message
// never reaches another process: the sender refuses it, and the listener drops (or answers 0 to)
// one that a peer wrote on the socket itself. Only the numbers below WM_USER are the system's;
// the private ranges belong to each window class, which declares the ones that point into the
// sender's memory where it is registered (<win/class_messages.h>), the platform's own controls
// and screens as any program's classes do.
#include "transport.h"

#include <win/messages.h>

namespace qor::window {

bool CarriesPointer(UINT message, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
    case WM_NCCREATE:
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETMINMAXINFO:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_NOTIFY:
    case WM_HELP:
    case WM_STYLECHANGING:
    case WM_STYLECHANGED:
    case WM_NCCALCSIZE:
    // lParam is the dialog's creation parameter: a property sheet's own state, a page's record.
    case WM_INITDIALOG:
      return true;
    // These carry a pointer when lParam is not 0: a setting change may name its section; a
    // dialog-code query the message being handled; a timer message the callback to run.
    case WM_SETTINGCHANGE:
    case WM_GETDLGCODE:
    case WM_TIMER:
      return lParam != 0;
    default:
      break;
  }
  // Edit, scroll bar, button, combo box, static and list box messages mostly carry text or
  // structures.
  return (message >= 0x00B0 && message <= 0x00FF) || (message >= 0x0140 && message <= 0x01FF);
}

}  // namespace qor::window
