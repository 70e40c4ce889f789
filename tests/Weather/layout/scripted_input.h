// Pen and window services under a fake clock for dialog tests: a scripted message becomes
// visible when the clock reaches its time; waiting moves the clock to the next message or to the
// end of the wait.
#pragma once

#include "window_services.h"

#include <deque>
#include <functional>
#include <vector>

namespace layout_test {

class CScriptedInput final : public XmlLayouts::IWindowServices {
 public:
  void Invalidate(HWND) override { ++invalidations; }
  void Update(HWND) override {
    if (onUpdate) onUpdate();
  }
  void SetCapture(HWND window) override { capture = window; }
  void ReleaseCapture() override { capture = nullptr; }
  HWND GetCapture() override { return capture; }
  // Only input ends the wait (pen and keys), as on the platform; posted messages wait behind.
  bool WaitForInput(DWORD timeoutMs) override {
    for (const MSG& queued : queue) {
      const bool input = (queued.message >= WM_MOUSEMOVE && queued.message <= WM_LBUTTONUP) ||
                         (queued.message >= WM_KEYDOWN && queued.message <= WM_CHAR) || queued.message == WM_QUIT;
      if (!input) continue;
      if (static_cast<LONG>(queued.time - now) > static_cast<LONG>(timeoutMs)) break;
      if (static_cast<LONG>(queued.time - now) > 0) now = queued.time;
      return true;
    }
    now += timeoutMs;
    return false;
  }
  // Any message ends this wait, at its time.
  bool WaitForMessage(DWORD timeoutMs) override {
    if (!queue.empty()) {
      const MSG& queued = queue.front();
      if (static_cast<LONG>(queued.time - now) <= static_cast<LONG>(timeoutMs)) {
        if (static_cast<LONG>(queued.time - now) > 0) now = queued.time;
        return true;
      }
    }
    now += timeoutMs;
    return false;
  }
  bool PeekInput(MSG& message, bool remove) override {
    if (queue.empty() || static_cast<LONG>(queue.front().time - now) > 0) return false;
    message = queue.front();
    if (remove) queue.pop_front();
    return true;
  }
  bool FindInput(MSG& message, UINT first, UINT last) override {
    for (const MSG& queued : queue) {
      if (static_cast<LONG>(queued.time - now) > 0) break;
      if (queued.message < first || queued.message > last) continue;
      message = queued;
      return true;
    }
    return false;
  }
  void Dispatch(const MSG& message) override {
    dispatched.push_back(message.message);
    dispatchedAt.push_back(now);
  }
  void PostQuit(int code) override { quitCode = code; }
  DWORD Now() override { return now; }
  DWORD MessageTime() override { return now; }

  void Pen(UINT message, int x, int y, DWORD time) {
    MSG m{};
    m.message = message;
    m.lParam = MAKELPARAM(x, y);
    m.time = time;
    queue.push_back(m);
  }

  void Post(UINT message, DWORD time) {
    MSG m{};
    m.message = message;
    m.time = time;
    queue.push_back(m);
  }

  std::deque<MSG> queue;
  std::function<void()> onUpdate;  // each synchronous repaint
  DWORD now = 1000;
  HWND capture = nullptr;
  int invalidations = 0;
  int quitCode = -1;
  std::vector<UINT> dispatched;
  std::vector<DWORD> dispatchedAt;  // the clock when each was dispatched
};

}  // namespace layout_test
