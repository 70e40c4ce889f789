// The main loop of a device program with one window: an end signal closes the window, and the
// loop runs until the window's WM_QUIT.
#pragma once

#include "end_signals.h"

#include <windows.h>

#include <signal.h>

#include <thread>

namespace qor::device {

// `endSignals` as BlockEndSignals gave them.
inline int RunUntilClosed(const sigset_t& endSignals, HWND window) {
  std::thread([endSignals, window] {
    int received = 0;
    sigwait(&endSignals, &received);
    PostMessageW(window, WM_CLOSE, 0, 0);
    EndAfterGrace(received);
  }).detach();
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

}  // namespace qor::device
