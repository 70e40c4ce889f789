/*
 * Maps scroll requests to row numbers by plain arithmetic, and scales sizes by the screen's
 * vertical dpi.
 */
#include "row_scrolling.h"

#include <win/gdi.h>

namespace qor::controls {

// Division truncates: at 144 dpi, 13 gives 13*144/96 = 19.
int DpiScaled(int px96) { return px96 * GetDeviceCaps(nullptr, LOGPIXELSY) / 96; }

int RowScrollTarget(WPARAM request, int top, int page, int count) {
  // WM_VSCROLL request codes.
  enum : WORD { kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbPosition = 4, kThumbTrack = 5,
                kTop = 6, kBottom = 7 };
  switch (LOWORD(request)) {
    case kLineUp: return top - 1;
    case kLineDown: return top + 1;
    case kPageUp: return top - page;
    case kPageDown: return top + page;
    case kThumbTrack:
    // The thumb position comes from the request's high word, so it is limited to 0 to 65535.
    case kThumbPosition: return static_cast<int>(HIWORD(request));
    case kTop: return 0;
    case kBottom: return count;
    default: return top;
  }
}

}  // namespace qor::controls
