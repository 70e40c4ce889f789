// Full-screen state per window, kept in the shared window table for the screen program.
#include <win/full_screen.h>
#include <win/window_state.h>

#include <win/window.h>

BOOL SHFullScreen(HWND hwnd, DWORD state) {
  constexpr DWORD kKnown = SHFS_SHOWTASKBAR | SHFS_HIDETASKBAR | SHFS_SHOWSIPBUTTON | SHFS_HIDESIPBUTTON |
                           SHFS_SHOWSTARTICON | SHFS_HIDESTARTICON;
  auto window = qor::window_state::Read(hwnd);
  if (!window || !(state & kKnown) || !qor::window_state::IsLocal(hwnd)) return FALSE;
  DWORD hidden = window->fullScreen;
  // Each pair: show clears the hide bit, hide sets it.
  const DWORD pairs[][2] = {{SHFS_SHOWTASKBAR, SHFS_HIDETASKBAR},
                            {SHFS_SHOWSIPBUTTON, SHFS_HIDESIPBUTTON},
                            {SHFS_SHOWSTARTICON, SHFS_HIDESTARTICON}};
  for (const auto& pair : pairs) {
    if (state & pair[0]) hidden &= ~pair[1];
    if (state & pair[1]) hidden |= pair[1];
  }
  return qor::window_state::SetFullScreenFlags(hwnd, hidden) ? TRUE : FALSE;
}
