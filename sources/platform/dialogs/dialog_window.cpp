// The dialog window: DefDlgProc calls the dialog procedure and gives the dialog's own answers
// to what the procedure leaves.
#include "dialog_state.h"

#include <win/controls.h>
#include <win/window_creation.h>
#include <win/window_state.h>
#include <win/text.h>

#include <mutex>

namespace qor::dialogs {
namespace {

// Messages whose answer is the dialog procedure's return value itself rather than
// DWLP_MSGRESULT.
bool AnswersDirectly(UINT message) {
  switch (message) {
    case WM_INITDIALOG:
    case WM_COMPAREITEM:
    case 0x002E:  // WM_VKEYTOITEM
    case 0x002F:  // WM_CHARTOITEM
    case 0x0037:  // WM_QUERYDRAGICON
      return true;
    default:
      return message >= 0x0132 && message <= 0x0138;  // WM_CTLCOLOR...
  }
}

bool IsPushButtonCode(UINT code) { return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0; }

void SetButtonType(HWND button, UINT type) {
  DWORD style = static_cast<DWORD>(GetWindowLongW(button, GWL_STYLE));
  if ((style & BS_TYPEMASK) == type) return;
  SendMessageW(button, BM_SETSTYLE, (style & 0xFFFF & ~BS_TYPEMASK) | type, TRUE);
}

// A focused push button looks like the default one (Enter presses it); elsewhere the dialog's
// default button does.
void ShowDefaultButtonFor(HWND dialog, HWND focused) {
  DialogState* state = StateOf(dialog);
  if (!state) return;
  HWND wanted = focused && IsPushButtonCode(DialogCodeOf(focused, nullptr)) ? focused : nullptr;
  if (!wanted && state->defaultId) wanted = GetDlgItem(dialog, state->defaultId);
  for (HWND control : ControlsInOrder(dialog)) {
    UINT code = DialogCodeOf(control, nullptr);
    if ((code & DLGC_DEFPUSHBUTTON) && control != wanted) SetButtonType(control, BS_PUSHBUTTON);
  }
  if (wanted && (DialogCodeOf(wanted, nullptr) & DLGC_UNDEFPUSHBUTTON)) SetButtonType(wanted, BS_DEFPUSHBUTTON);
}

void RestoreFocus(HWND dialog) {
  DialogState* state = StateOf(dialog);
  if (!state) return;
  HWND target = state->savedFocus;
  // A control on a property sheet's page that is no longer in front takes no focus (a control the
  // dialog keeps hidden itself, as the input panel's preference, keeps it as before).
  const bool onHiddenPage = target && (GetWindowLongW(target, GWL_STYLE) & WS_VISIBLE) && IsWindowVisible(dialog) &&
                            !IsWindowVisible(target);
  if (!target || !IsWindow(target) || !IsInside(dialog, target) || !IsWindowEnabled(target) || onHiddenPage)
    target = GetNextDlgTabItem(dialog, nullptr, FALSE);
  if (target) FocusControl(dialog, target);
  else SetFocus(dialog);
}

void SaveFocus(HWND dialog) {
  DialogState* state = StateOf(dialog);
  HWND focus = GetFocus();
  if (state && focus && focus != dialog && IsInside(dialog, focus)) state->savedFocus = focus;
}

bool IsDialogWindow(HWND window) {
  WCHAR name[16] = {};
  return GetClassNameW(window, name, 16) > 0 && _wcsicmp(name, WC_DIALOG) == 0 && StateOf(window);
}

// A window made (a message box, a dialog) focuses its first control before it is activated, so
// by the time a dialog hears that it is inactive the focus has already left it: each dialog the
// focus leaves remembers here the control that had it, to give it back when it is active again.
void RememberFocusLeaving(HWND lost, HWND gained) {
  if (!lost || !qor::window_state::IsLocal(lost)) return;
  HWND at = lost;
  for (int depth = 0; depth < 16 && (GetWindowLongW(at, GWL_STYLE) & WS_CHILD); ++depth) {
    at = GetParent(at);
    if (!at) return;
    if (IsDialogWindow(at) && !(gained && IsInside(at, gained))) StateOf(at)->savedFocus = lost;
  }
}

struct RegisterFocusMemory {
  RegisterFocusMemory() { qor::window::AddFocusObserver(&RememberFocusLeaving); }
} registerFocusMemory;

LRESULT DefaultAnswer(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogState* state = StateOf(dialog);
  switch (message) {
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) SaveFocus(dialog);
      else RestoreFocus(dialog);
      return 0;
    case WM_SETFOCUS:
      RestoreFocus(dialog);
      return 0;
    case WM_CLOSE: {
      // Closing is cancelling, unless the dialog's Cancel button is greyed.
      HWND cancel = GetDlgItem(dialog, IDCANCEL);
      if (!cancel || IsWindowEnabled(cancel))
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case WM_NEXTDLGCTL: {
      HWND target = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                   : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0 ? TRUE : FALSE);
      if (target && IsInside(dialog, target)) FocusControl(dialog, target);
      return 0;
    }
    case DM_GETDEFID:
      return state && state->defaultId ? MAKELRESULT(state->defaultId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
      if (state) {
        state->defaultId = static_cast<int>(LOWORD(wParam));
        HWND focus = GetFocus();
        ShowDefaultButtonFor(dialog, focus && IsInside(dialog, focus) ? focus : nullptr);
      }
      return TRUE;
    case WM_VSCROLL:
      if (!lParam) ScrollByRequest(dialog, wParam);  // a scroll bar control tells its own parent
      return 0;
    case WM_GETFONT:
      return state ? reinterpret_cast<LRESULT>(state->font) : 0;
    case WM_SETFONT:
      if (state) state->font = reinterpret_cast<HFONT>(wParam);
      return 0;
    case WM_NCDESTROY:
      if (state) {
        SetWindowLongPtrW(dialog, kStateOffset, 0);
        if (state->ownedFont) DeleteObject(state->ownedFont);
        delete state;
      }
      return DefWindowProcW(dialog, message, wParam, lParam);
    default:
      return DefWindowProcW(dialog, message, wParam, lParam);
  }
}

LRESULT CALLBACK DialogWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefDlgProcW(dialog, message, wParam, lParam);
}

}  // namespace

DialogState* StateOf(HWND dialog) {
  if (!dialog || !qor::window_state::IsLocal(dialog)) return nullptr;
  return reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, kStateOffset));
}

void FocusControl(HWND dialog, HWND control) {
  DialogState* state = StateOf(dialog);
  if (state) state->savedFocus = control;
  SetFocus(control);
  UINT code = DialogCodeOf(control, nullptr);
  if (code & DLGC_HASSETSEL) SendMessageW(control, EM_SETSEL, 0, -1);
  ShowDefaultButtonFor(dialog, control);
  ScrollIntoView(dialog, control);
}

void RegisterDialogClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Templates name the standard controls by class: they must exist in this process.
    InitCommonControls();
    WNDCLASSW wc{};
    wc.lpfnWndProc = &DialogWindowProc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.lpszClassName = WC_DIALOG;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1));
    RegisterClassW(&wc);
  });
}

}  // namespace qor::dialogs

namespace qor::dialogs {
namespace {

LRESULT Dispatch(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC));
  if (proc && message != WM_NCDESTROY) {
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
    INT_PTR handled = proc(dialog, message, wParam, lParam);
    if (handled) {
      if (AnswersDirectly(message)) return handled;
      return GetWindowLongPtrW(dialog, DWLP_MSGRESULT);
    }
    if (!IsWindow(dialog)) return 0;
  }
  if (proc && message == WM_NCDESTROY) proc(dialog, message, wParam, lParam);
  return DefaultAnswer(dialog, message, wParam, lParam);
}

}  // namespace
}  // namespace qor::dialogs

LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT && qor::dialogs::StateOf(dialog)) qor::dialogs::KeepCutControlsOutOfSight(dialog);
  if (message != WM_SIZE) return qor::dialogs::Dispatch(dialog, message, wParam, lParam);
  // The dialog may lay its controls out again for its new size: it does so on unscrolled ones.
  const int position = qor::dialogs::UnscrollForLayout(dialog);
  const LRESULT result = qor::dialogs::Dispatch(dialog, message, wParam, lParam);
  if (IsWindow(dialog)) qor::dialogs::RescrollAfterLayout(dialog, position);
  return result;
}
