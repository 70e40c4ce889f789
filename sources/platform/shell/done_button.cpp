// The task bar's Done button: a window asks for it, the screen program draws it while that window
// is in front and posts the window IDOK (or IDCANCEL) when it is tapped.
#include <win/shell.h>
#include <win/window_state.h>

BOOL SHDoneButton(HWND window, DWORD state) {
  auto record = qor::window_state::Read(window);
  if (!record || !qor::window_state::IsLocal(window)) return FALSE;
  DWORD flags = record->fullScreen & ~(QOR_SHELL_DONEBUTTON | QOR_SHELL_CANCELBUTTON);
  if (state & SHDB_SHOWCANCEL) flags |= QOR_SHELL_CANCELBUTTON;
  else if (state & SHDB_SHOW) flags |= QOR_SHELL_DONEBUTTON;
  else if (!(state & SHDB_HIDE)) return FALSE;
  return qor::window_state::SetFullScreenFlags(window, flags) ? TRUE : FALSE;
}
