// The task bar's buttons. Done: shown at the strip's right end while the window in front asked
// for it (SHDoneButton), pressed by the pen, and told to that window as WM_COMMAND IDOK
// (IDCANCEL for the cancel kind). The start icon at its left end: a tap asks the shell for its
// Start menu.
#pragma once

#include <win/screen_link.h>

namespace qor::screen {

enum class DoneKind { None, Ok, Cancel };

// The kind a window's full-screen flags ask for (none while it hides the task bar).
DoneKind DoneKindOf(DWORD fullScreenFlags);
// Where the button is drawn and tapped: the right end of the strip, twice as wide as high.
RECT DoneButtonRect(int screenWidth, int taskBarHeight);

// Where the start icon is tapped: the left end of the strip, twice as wide as high.
RECT StartIconRect(int taskBarHeight);

// Pen input for the screen: what lands on the Done button of the window in front presses it
// (the command goes on the pen's release over it); the rest goes to the windows.
bool DeliverScreenPen(POINT point, screen_link::PenAction action, DWORD time);

}  // namespace qor::screen
