// Following the pen on a scroll bar from the moment it goes down until it is lifted: the
// arrows and page areas scroll at once and again while held, the thumb follows the pen. The
// loop runs on the window's thread; messages for other windows are handled meanwhile.
#pragma once

#include "scroll_model.h"

#include <functional>

namespace qor::controls {

struct ScrollTracking {
  HWND window = nullptr;  // takes the capture; pen points come in its client coordinates
  RECT bar{};             // where the bar lies, in the same coordinates
  bool vertical = true;
  // Where WM_VSCROLL / WM_HSCROLL go, and their lParam.
  HWND notify = nullptr;
  LPARAM control = 0;
  std::function<ScrollModel()> model;  // the bar's values now (the window may change them)
  std::function<void(int trackPos)> setTrackPos;
  std::function<void(ScrollPart pressed, int shownPos)> paint;
};

// Follows the pen that went down at `start`; returns when it is lifted, the capture is taken
// away or WM_QUIT arrives (posted again for the caller's loop). Ends with SB_ENDSCROLL.
void TrackScrollBar(const ScrollTracking& t, POINT start);

}  // namespace qor::controls
