// A device program whose main thread gets stuck: it runs its window's message loop as the
// device's programs do, ending on SIGTERM, but its window's WM_CLOSE never returns.
#include "end_signals.h"
#include "message_loop.h"

#include <windows.h>

#include <unistd.h>

namespace {

LRESULT CALLBACK ProbeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE)
    for (;;) pause();
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int main() {
  const sigset_t endSignals = qor::device::BlockEndSignals();
  WNDCLASSW wc{};
  wc.lpfnWndProc = ProbeProc;
  wc.lpszClassName = u"StuckMainProbe";
  if (!RegisterClassW(&wc)) return 3;
  HWND window = CreateWindowExW(0, u"StuckMainProbe", u"stuck", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (!window) return 4;
  return qor::device::RunUntilClosed(endSignals, window);
}
