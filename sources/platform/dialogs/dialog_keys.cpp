// The dialog keyboard: Tab and Shift+Tab through the tab stops, arrows within a group, Enter for
// the focused or default push button, Esc for Cancel. A control keeps the keys its WM_GETDLGCODE
// asks for.
#include "dialog_state.h"

#include <win/controls.h>

namespace qor::dialogs {
namespace {

bool IsPushButtonCode(UINT code) { return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0; }

void PressButton(HWND dialog, int id, HWND button) {
  // A greyed button is not pressed by its key either.
  if (button && !IsWindowEnabled(button)) return;
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void MoveInGroup(HWND dialog, HWND from, bool previous) {
  HWND next = GetNextDlgGroupItem(dialog, from, previous ? TRUE : FALSE);
  if (!next || next == from) return;
  FocusControl(dialog, next);
  // In a group of automatic radio buttons the arrows choose as they go.
  DWORD style = static_cast<DWORD>(GetWindowLongW(next, GWL_STYLE));
  if ((DialogCodeOf(next, nullptr) & DLGC_RADIOBUTTON) && (style & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
    SendMessageW(next, BM_CLICK, 0, 0);
}

// True when the key was the dialog's.
bool HandleKeyDown(HWND dialog, const MSG& msg) {
  UINT code = DialogCodeOf(msg.hwnd, &msg);
  if (code & DLGC_WANTALLKEYS) return false;
  switch (msg.wParam) {
    case VK_TAB:
      if (code & DLGC_WANTTAB) return false;
      SendMessageW(dialog, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0 ? 1 : 0, 0);
      return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      if (code & DLGC_WANTARROWS) return false;
      MoveInGroup(dialog, msg.hwnd, msg.wParam == VK_LEFT || msg.wParam == VK_UP);
      return true;
    case VK_RETURN: {
      if (IsPushButtonCode(code) && msg.hwnd != dialog) {
        PressButton(dialog, GetDlgCtrlID(msg.hwnd), msg.hwnd);
        return true;
      }
      LRESULT defId = SendMessageW(dialog, DM_GETDEFID, 0, 0);
      int id = HIWORD(defId) == DC_HASDEFID ? LOWORD(defId) : IDOK;
      PressButton(dialog, id, GetDlgItem(dialog, id));
      return true;
    }
    case VK_ESCAPE:
      PressButton(dialog, IDCANCEL, GetDlgItem(dialog, IDCANCEL));
      return true;
    default:
      return false;
  }
}

// The characters of keys the dialog takes are not typed into the control.
bool SwallowsChar(const MSG& msg) {
  if (msg.wParam != u'\t' && msg.wParam != u'\r' && msg.wParam != 0x1B) return false;
  UINT code = DialogCodeOf(msg.hwnd, &msg);
  if (code & DLGC_WANTALLKEYS) return false;
  return msg.wParam == u'\t' ? !(code & DLGC_WANTTAB) : true;
}

}  // namespace
}  // namespace qor::dialogs

BOOL IsDialogMessageW(HWND dialog, LPMSG msg) {
  if (!dialog || !msg || !msg->hwnd || !qor::dialogs::IsInside(dialog, msg->hwnd)) return FALSE;
  if (msg->message == WM_KEYDOWN && qor::dialogs::HandleKeyDown(dialog, *msg)) return TRUE;
  if (msg->message == WM_CHAR && qor::dialogs::SwallowsChar(*msg)) return TRUE;
  TranslateMessage(msg);
  DispatchMessageW(msg);
  return TRUE;
}
