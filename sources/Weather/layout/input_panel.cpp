#include "input_panel.h"
#include "dialog_records.h"

#include <atomic>

namespace XmlLayouts {

namespace {

BOOL ShellSipPreference(HWND window, int state) { return SHSipPreference(window, static_cast<SIPSTATE>(state)); }

// The host's dialogs change while it is in the background too (new data reloads the page, its
// screens close when it loses the front): that must not take the front from the program the user
// went to. The host comes forward when its own process holds the front, or nobody does.
BOOL ForegroundUnlessAnotherProgramIsInFront(HWND window) {
  const HWND front = GetForegroundWindow();
  if (front && front != window) {
    DWORD frontProcess = 0, ownProcess = 0;
    GetWindowThreadProcessId(front, &frontProcess);
    GetWindowThreadProcessId(window, &ownProcess);
    if (frontProcess != ownProcess) return FALSE;
  }
  return SetForegroundWindow(window);
}

const INPUT_PANEL_CALLS kDefaultCalls = {&ForegroundUnlessAnotherProgramIsInFront, &SHFullScreen, &ShellSipPreference};
std::atomic<const INPUT_PANEL_CALLS*> g_calls{&kDefaultCalls};

HWND HostWindow(IDialogManager* manager) {
  HWND window = nullptr;
  if (manager) manager->GetWindow(&window);
  return window;
}

}  // namespace

void SetInputPanelCalls(const INPUT_PANEL_CALLS* calls) { g_calls = calls ? calls : &kDefaultCalls; }

HRESULT UpdateInputPanelForControl(IDialogManager* manager, int code, LPARAM parameter) {
  const INPUT_PANEL_CALLS& calls = *g_calls.load();
  if (code == DIALOG_EVENT_TOP || code == DIALOG_EVENT_ACTIVE_AGAIN ||
      (code == DIALOG_EVENT_WINDOW_ACTIVATED && parameter != 0)) {
    const HWND window = HostWindow(manager);
    calls.setForegroundWindow(window);
    calls.fullScreen(window, SHFS_SHOWTASKBAR);
    calls.sipPreference(window, SIP_DOWN);
    return S_OK;
  }
  if (code == DIALOG_EVENT_CLOSED) {
    calls.sipPreference(HostWindow(manager), SIP_FORCEDOWN);
    return S_OK;
  }
  if (code == DIALOG_EVENT_DONE || (code == DIALOG_EVENT_COMMAND && parameter == DIALOG_EVENT_DONE)) {
    calls.sipPreference(HostWindow(manager), SIP_FORCEDOWN);
    if (manager) manager->CloseDialog();
    return S_OK;
  }
  return S_FALSE;
}

}  // namespace XmlLayouts
