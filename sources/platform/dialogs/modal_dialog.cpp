#include "modal_dialog.h"

#include "dialog_creation.h"
#include "dialog_state.h"

#include <win/controls.h>
#include <win/kernel.h>
#include <win/text.h>
#include <win/window_state.h>

namespace qor::dialogs {
namespace {

// Pumps until EndDialog, the dialog's end, or WM_QUIT (posted again for the caller's loop).
INT_PTR RunLoop(HWND dialog) {
  for (;;) {
    DialogState* state = StateOf(dialog);
    if (!state) return 0;
    if (state->ended) return state->result;
    MSG msg{};
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return 0;
    }
    if (got < 0) return 0;
    if (!IsDialogMessageW(dialog, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

BOOL CALLBACK HideBarOf(HWND window, LPARAM dialog) {
  WCHAR name[32] = {};
  if (GetWindow(window, GW_OWNER) == reinterpret_cast<HWND>(dialog) && IsWindowVisible(window) &&
      GetClassNameW(window, name, 32) > 0 && _wcsicmp(name, WC_MENUBAR) == 0)
    ShowWindow(window, SW_HIDE);
  return TRUE;
}

}  // namespace

HWND TopLevelOf(HWND window) {
  for (int depth = 0; window && depth < 64; ++depth) {
    auto record = qor::window_state::Read(window);
    if (!record) return nullptr;
    if (!record->IsChild() || !record->parent) return window;
    window = record->parent;
  }
  return nullptr;
}

INT_PTR RunModal(HINSTANCE instance, const DialogLayout& layout, HWND owner, DLGPROC proc, LPARAM param,
                 qor::ui::OpenedKind kind, bool disableOwnerFirst) {
  HWND top = owner ? TopLevelOf(owner) : nullptr;
  bool disabledOwner = disableOwnerFirst && top && IsWindowEnabled(top) && !EnableWindow(top, FALSE);
  HWND dialog = CreateFromLayout(instance, layout, top, proc, param, true);
  if (!dialog) {
    if (disabledOwner && IsWindow(top)) EnableWindow(top, TRUE);
    return -1;
  }
  if (!disableOwnerFirst) disabledOwner = top && IsWindowEnabled(top) && !EnableWindow(top, FALSE);
  if (DialogState* state = StateOf(dialog); state && !state->ended) {
    ShowWindow(dialog, SW_SHOW);
    qor::ui::NotifyOpened({kind, dialog, top, nullptr});
  }
  INT_PTR result = RunLoop(dialog);
  // The owner is enabled before the dialog goes, so that it is the window activated next.
  if (disabledOwner && IsWindow(top)) EnableWindow(top, TRUE);
  if (IsWindow(dialog)) {
    // The owner comes to the front while the dialog still shows over it, and only then does the
    // dialog go: the device is never left with no window in front, when the next window in line
    // (another program's, over the owner) would be asked forward and could keep the front.
    // Its soft-key bars go first: a bar at the foot of the screen is left out of the work area,
    // and the owner, placed in the work area as it is activated, must find it whole again.
    EnumWindows(&HideBarOf, reinterpret_cast<LPARAM>(dialog));
    if (top && IsWindowVisible(top)) SetForegroundWindow(top);
    ShowWindow(dialog, SW_HIDE);
    DestroyWindow(dialog);
  }
  return result;
}

}  // namespace qor::dialogs

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate, HWND owner, DLGPROC proc,
                                LPARAM initParam) {
  auto layout = qor::dialogs::ReadInMemoryTemplate(dialogTemplate);
  if (!layout) return -1;
  return qor::dialogs::RunModal(instance, *layout, owner, proc, initParam, qor::ui::OpenedKind::Dialog);
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc, LPARAM initParam) {
  auto layout = qor::dialogs::LoadTemplate(instance, templateName);
  if (!layout) return -1;
  return qor::dialogs::RunModal(instance, *layout, owner, proc, initParam, qor::ui::OpenedKind::Dialog);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  auto* state = qor::dialogs::StateOf(dialog);
  if (!state) return FALSE;
  state->ended = true;
  state->result = result;
  if (state->modal) PostMessageW(dialog, WM_NULL, 0, 0);  // wakes the dialog's loop
  else ShowWindow(dialog, SW_HIDE);
  return TRUE;
}
