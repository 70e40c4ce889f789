// Keys held as hot keys by windows of this process (RegisterHotKey), and the help request the
// device sends to the window in front.
#pragma once

#include <win/window.h>

namespace qor::window {

// A key message a thread takes becomes WM_HOTKEY when one of that thread's windows holds the
// key with the modifiers now down: true with `msg` rewritten, or true with `drop` set for a
// release the holder did not ask for; false when no hot key applies. Called with the thread's
// queue locked (takes only the hot keys' own lock).
bool TakeHotKey(DWORD threadId, MSG* msg, bool* drop);

// A window that goes lets go of its hot keys.
void ForgetHotKeys(HWND hwnd);

// The HELPINFO an input WM_HELP of this thread points to; refreshed when the thread takes one.
HELPINFO* ThreadHelpInfo();

}  // namespace qor::window
