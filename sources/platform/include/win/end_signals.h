// How a program of the device is asked to end from outside: SIGTERM, SIGINT or SIGHUP close it
// as the device closes a program, so that it ends through its own message loop and leaves
// nothing of its own behind in the device's run folder (its socket, its surfaces).
#pragma once

namespace qor::window {

// Call once, in the main thread, before the message loop: from then on an end signal posts
// WM_CLOSE to each of this process's visible top-level windows; when none is shown, to its
// hidden ones, and WM_QUIT to the calling thread. A second end signal ends the process at once.
// Programs that take the signals themselves (sigwait with the signals blocked in every thread)
// are not affected.
void CloseOnEndSignals();

}  // namespace qor::window
