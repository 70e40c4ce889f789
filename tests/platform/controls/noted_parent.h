// A fixture for control tests: a top-level window that keeps the WM_COMMAND notifications its
// child controls send, and a maker of such children.
#pragma once

#include <windows.h>

#include "temp_device.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace qor::test {

class NotedParentTest : public DeviceTest {
 protected:
  void SetUp() override {
    Notes().clear();
    WNDCLASSW wc{};
    wc.lpfnWndProc = &ParentProc;
    wc.lpszClassName = u"NotedParent";
    RegisterClassW(&wc);
    parent_ = CreateWindowExW(0, u"NotedParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400, nullptr, nullptr, nullptr,
                              nullptr);
    ASSERT_TRUE(parent_);
  }
  void TearDown() override { DestroyWindow(parent_); }

  HWND Make(const WCHAR* cls, DWORD style, int id, int width, int height, const WCHAR* text = u"") {
    return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | WS_BORDER | style, 5, 5, width, height, parent_,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
  }
  // The notification codes from one control, in order.
  static std::vector<int> Codes(int id) {
    std::vector<int> codes;
    for (const auto& n : Notes())
      if (n.first == id) codes.push_back(n.second);
    return codes;
  }
  static int Count(int id, int code) {
    int n = 0;
    for (const auto& note : Notes()) n += note.first == id && note.second == code;
    return n;
  }
  static std::vector<std::pair<int, int>>& Notes() {
    static std::vector<std::pair<int, int>> notes;  // (control id, code)
    return notes;
  }

  HWND parent_ = nullptr;

 private:
  static LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) Notes().emplace_back(LOWORD(wParam), HIWORD(wParam));
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
};

}  // namespace qor::test
