// What the list and tree views share about rows: sizes that follow the screen's dpi, and the
// first row to show after a scroll request.
#pragma once

#include <win/types.h>

namespace qor::controls {

// A size given for a 96-dpi screen, on this device's screen.
int DpiScaled(int px96);

// The first row to show after the WM_VSCROLL request in `request`, from `top` with `page` rows
// on the screen and `count` rows in all (not yet kept within range).
int RowScrollTarget(WPARAM request, int top, int page, int count);

}  // namespace qor::controls
