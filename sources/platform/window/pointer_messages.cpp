// Which of the platform's own messages carry a pointer into the sender's memory. Such a message
// never reaches another process: the sender refuses it, and the listener drops (or answers 0 to)
// one that a peer wrote on the socket itself. The list covers the system's messages, the
// controls' and the Today screen's; the private messages of a program's window classes are
// declared by the classes themselves (<win/class_messages.h>).
#include "transport.h"

#include <win/controls.h>
#include <win/list_view.h>
#include <win/messages.h>
#include <win/tab_control.h>
#include <win/today.h>
#include <win/tree_view.h>

namespace qor::window {
namespace {

// List view, tree view, header and tab control messages that carry plain numbers, colours or
// item handles (looked up, never followed).
bool CarriesOnlyNumbers(UINT message) {
  switch (message) {
    case LVM_DELETEALLITEMS:
    case LVM_DELETECOLUMN:
    case LVM_DELETEITEM:
    case LVM_ENSUREVISIBLE:
    case LVM_GETCOLUMNWIDTH:
    case LVM_GETCOUNTPERPAGE:
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
    case LVM_GETHEADER:
    case LVM_GETIMAGELIST:
    case LVM_GETITEMCOUNT:
    case LVM_GETITEMSTATE:
    case LVM_GETNEXTITEM:
    case LVM_GETSELECTEDCOUNT:
    case LVM_GETSELECTIONMARK:
    case LVM_GETTOPINDEX:
    case LVM_REDRAWITEMS:
    case LVM_SCROLL:
    case LVM_SETBKCOLOR:
    case LVM_SETCOLUMNWIDTH:
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
    case LVM_SETITEMCOUNT:
    case LVM_SETSELECTIONMARK:
    case LVM_SETTEXTBKCOLOR:
    case LVM_SETTEXTCOLOR:
    case LVM_UPDATE:
    case TVM_DELETEITEM:
    case TVM_ENSUREVISIBLE:
    case TVM_EXPAND:
    case TVM_GETCOUNT:
    case TVM_GETIMAGELIST:
    case TVM_GETINDENT:
    case TVM_GETNEXTITEM:
    case TVM_GETVISIBLECOUNT:
    case TVM_SELECTITEM:
    case TVM_SETINDENT:
    case TCM_DELETEALLITEMS:
    case TCM_DELETEITEM:
    case TCM_GETCURSEL:
    case TCM_GETITEMCOUNT:
    case TCM_SETCURSEL:
      return true;
    default:
      return false;
  }
}

}  // namespace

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
    // wParam is the Today screen's record of the item, whose height the item writes.
    case WM_TODAYCUSTOM_QUERYREFRESHCACHE:
      return true;
    // These carry a pointer when lParam is not 0: a setting change may name its section; a
    // dialog-code query the message being handled; a timer message the callback to run; the
    // Today screen's watermark request (and a property sheet's page selection, the same number)
    // its record; the tool bar's button structures.
    case WM_SETTINGCHANGE:
    case WM_GETDLGCODE:
    case WM_TIMER:
    case TODAYM_DRAWWATERMARK:
    case TB_GETBUTTON:
    case TB_GETBUTTONINFOW:
    case TB_SETBUTTONINFOW:
    case TB_INSERTBUTTONW:
    case TB_ADDBUTTONSW:
      return lParam != 0;
    default:
      break;
  }
  // Edit, scroll bar, button, combo box, static and list box messages mostly carry text or
  // structures.
  if ((message >= 0x00B0 && message <= 0x00FF) || (message >= 0x0140 && message <= 0x01FF)) return true;
  // List view, tree view, header and tab control messages: only those that carry plain numbers,
  // colours or item handles may cross; the rest name structures, texts or image lists.
  if (message >= LVM_FIRST && message < LVM_FIRST + 0x400) return !CarriesOnlyNumbers(message);
  return false;
}

}  // namespace qor::window
