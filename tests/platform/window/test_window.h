// A window for tests whose messages go to a lambda; messages it leaves alone (nullopt) go to
// DefWindowProc.
#pragma once

#include "pump_until.h"

#include <win/window.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace qor::test {

// Owns one window and passes this object as the creation parameter, so Proc can find it from
// WM_NCCREATE onward. Copying is deleted because the window's user data points at this exact
// object.
class TestWindow {
 public:
  using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

  // Runs for every TestWindow. Registering a name that already exists fails and is ignored here,
  // so several windows can share one class name.
  static void RegisterClassOnce(const WCHAR* className) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = className;
    RegisterClassW(&wc);
  }

  explicit TestWindow(const WCHAR* className, Handler handler = {}, DWORD style = 0, HWND parent = nullptr,
                      const WCHAR* title = u"")
      : handler_(std::move(handler)) {
    RegisterClassOnce(className);
    // If a handler answers -1 to WM_CREATE, creation fails and hwnd_ stays null.
    hwnd_ = CreateWindowExW(0, className, title, style, 0, 0, 10, 10, parent, nullptr, nullptr, this);
  }
  ~TestWindow() {
    // The window may already be gone, closed through WM_CLOSE or destroyed along with its parent,
    // so DestroyWindow runs only while the handle is still valid.
    if (IsWindow(hwnd_)) DestroyWindow(hwnd_);
  }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND hwnd() const { return hwnd_; }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
      // Messages that arrive before WM_NCCREATE find no user data, so they go straight to
      // DefWindowProcW.
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && self->handler_) {
      // A handler that returns nullopt falls through to the default procedure below.
      if (auto result = self->handler_(hwnd, message, wParam, lParam)) return *result;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }

  Handler handler_;
  HWND hwnd_ = nullptr;
};

}  // namespace qor::test
