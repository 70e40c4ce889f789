// Pen and window services under a fake clock for dialog tests: a scripted message becomes
// visible when the clock reaches its time; waiting moves the clock to the next message or to the
// end of the wait.
#pragma once

#include "window_services.h"

#include <deque>
#include <vector>

namespace layout_test {

class CScriptedInput final : public XmlLayouts::IWindowServices {
 public:
  void Invalidate(HWND) override { ++invalidations; }
  void Update(HWND) override {}
  void SetCapture(HWND window) override { capture = window; }
  void ReleaseCapture() override { capture = nullptr; }
  HWND GetCapture() override { return capture; }
  bool WaitForInput(DWORD timeoutMs) override {
    if (!queue.empty() && static_cast<LONG>(queue.front().time - now) <= static_cast<LONG>(timeoutMs)) {
      if (static_cast<LONG>(queue.front().time - now) > 0) now = queue.front().time;
      return true;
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
  void Dispatch(const MSG& message) override { dispatched.push_back(message.message); }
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

  std::deque<MSG> queue;
  DWORD now = 1000;
  HWND capture = nullptr;
  int invalidations = 0;
  int quitCode = -1;
  std::vector<UINT> dispatched;
};

}  // namespace layout_test
