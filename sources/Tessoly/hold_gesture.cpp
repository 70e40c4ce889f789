/*
 * Polls the window's queue for the hold time, sleeping 10 ms between looks: a queued pen-up, or a
 * move more than 5 pixels from the down point on either axis, makes it a tap; otherwise it is the
 * context-menu gesture.
 */
#include "hold_gesture.h"

#include <cstdlib>

namespace {

constexpr DWORD kHoldMs = 500;
constexpr int kSlop = 5;

}  // namespace

UINT RecognizeHoldGesture(HWND window, POINT point, bool penDown) {
  if (!penDown || !window) return 0;
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < kHoldMs) {
    MSG msg;
    if (PeekMessageW(&msg, window, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE)) return 0;
    if (PeekMessageW(&msg, window, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) {
      const int x = static_cast<short>(LOWORD(msg.lParam)), y = static_cast<short>(HIWORD(msg.lParam));
      if (std::abs(x - point.x) > kSlop || std::abs(y - point.y) > kSlop) return 0;
      continue;
    }
    Sleep(10);
  }
  return GN_CONTEXTMENU;
}
