// The main loop of a device program with one window: an end signal closes the window, and the
// loop runs until the window's WM_QUIT. With `backCloses`, the Back key (Escape) pressed in the
// window or any window inside it closes it too, as the device's Back key leaves a program.
#pragma once

#include "end_signals.h"

#include <windows.h>

#include <signal.h>

#include <thread>

namespace qor::device {

// The window itself or one of its children, at any depth.
inline bool Inside(HWND window, HWND hwnd) {
  for (int depth = 0; hwnd && depth < 64; ++depth, hwnd = GetParent(hwnd))
    if (hwnd == window) return true;
  return false;
}

// `endSignals` as BlockEndSignals gave them.
inline int RunUntilClosed(const sigset_t& endSignals, HWND window, bool backCloses = false) {
  std::thread([endSignals, window] {
    int received = 0;
    sigwait(&endSignals, &received);
    PostMessageW(window, WM_CLOSE, 0, 0);
    EndAfterGrace(received);
  }).detach();
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (backCloses && msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE && Inside(window, msg.hwnd)) {
      PostMessageW(window, WM_CLOSE, 0, 0);
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

}  // namespace qor::device
