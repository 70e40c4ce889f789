// The shell's input-panel and task-bar calls that dialog objects make on dialog events. The
// calls go through a replaceable table so that tests can watch them and the shell can be
// connected where the platform offers it.
#pragma once

#include "IDialogManager.h"

#include <win/shell.h>

namespace XmlLayouts {

struct INPUT_PANEL_CALLS {
  BOOL (*setForegroundWindow)(HWND window);
  BOOL (*fullScreen)(HWND window, DWORD state);
  BOOL (*sipPreference)(HWND window, int state);
};

// Replaces the table (null restores the default: foreground and full-screen state through the
// window manager, the foreground only while no other program is in front, and the shell's
// input-panel preference).
void SetInputPanelCalls(const INPUT_PANEL_CALLS* calls);

// The input-panel rule of dialog events: S_OK for the events it concerns, S_FALSE otherwise.
HRESULT UpdateInputPanelForControl(IDialogManager* manager, int code, LPARAM parameter);

}  // namespace XmlLayouts
