// A DC kept while its window changes draws where the window is now, and scroll bars are drawn
// again exactly when something may have drawn over them or changed them.
#include "gdi_test_support.h"

#include "temp_device.h"

#include <win/system_info.h>
#include <win/window_rects.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

class KeptDc : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = u"KeptDcWindow";
    RegisterClassW(&wc);
    MakeWindows();
  }
  void MakeWindows() {
    top_ = CreateWindowExW(0, u"KeptDcWindow", u"", WS_POPUP, 20, 30, 100, 80, nullptr, nullptr, nullptr, nullptr);
    child_ = CreateWindowExW(0, u"KeptDcWindow", u"", WS_CHILD, 10, 20, 30, 30, top_, nullptr, nullptr, nullptr);
    ASSERT_TRUE(top_ && child_);
  }
  void TearDown() override {
    if (IsWindow(top_)) DestroyWindow(top_);
  }
  // A pixel of the top-level window's surface, read through a DC of its own.
  COLORREF TopPixel(int x, int y) {
    HDC dc = GetDC(top_);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(top_, dc);
    return c;
  }
  void PaintTopWhite() {
    HDC dc = GetDC(top_);
    RECT all{0, 0, 1000, 1000};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(top_, dc);
  }
  HWND top_ = nullptr;
  HWND child_ = nullptr;
};

TEST_F(KeptDc, DrawsAtTheWindowsCurrentPlace) {
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  struct Case {
    const char* change;
    std::function<void(HWND top, HWND child)> apply;
    POINT black;  // in the top-level window, after filling all of the child's client area
    POINT white;
  };
  const Case cases[] = {
      {"child moved", [](HWND, HWND c) { MoveWindow(c, 50, 40, 30, 30, FALSE); }, {50, 40}, {10, 20}},
      {"child made smaller", [](HWND, HWND c) { MoveWindow(c, 10, 20, 5, 5, FALSE); }, {14, 24}, {15, 20}},
      {"child made larger", [](HWND, HWND c) { MoveWindow(c, 10, 20, 60, 50, FALSE); }, {69, 69}, {70, 20}},
      {"child given a scroll bar",
       [](HWND, HWND c) { SetWindowLongW(c, GWL_STYLE, GetWindowLongW(c, GWL_STYLE) | WS_VSCROLL); },
       {39 - bar, 20}, {40 - bar, 20}},
      {"top-level window resized", [](HWND t, HWND) { MoveWindow(t, 20, 30, 120, 90, FALSE); }, {39, 49}, {40, 49}},
      {"top-level window moved", [](HWND t, HWND) { MoveWindow(t, 0, 0, 100, 80, FALSE); }, {10, 20}, {40, 20}},
  };
  // The same DC kept across the change, or a new one got after it (as each paint gets), which
  // must not take the place the thread worked out for the window before.
  for (bool newDc : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.change) + (newDc ? ", a new DC" : ", the same DC"));
      DestroyWindow(top_);
      MakeWindows();
      HDC dc = GetDC(child_);
      ASSERT_TRUE(dc);
      RECT huge{-500, -500, 500, 500};
      // Drawn once before the change, so the DC has worked out where the child lies.
      FillRect(dc, &huge, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      if (newDc) ReleaseDC(child_, dc);
      c.apply(top_, child_);
      PaintTopWhite();
      if (newDc) dc = GetDC(child_);
      FillRect(dc, &huge, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      ReleaseDC(child_, dc);
      EXPECT_EQ(TopPixel(c.black.x, c.black.y), kBlack);
      EXPECT_EQ(TopPixel(c.white.x, c.white.y), kWhite);
    }
  }
}

TEST_F(KeptDc, TextFollowsAMoveLikeFills) {
  HDC dc = GetDC(child_);
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, kBlack);
  RECT cell{0, 0, 30, 30};
  DrawTextW(dc, u"W", 1, &cell, DT_SINGLELINE | DT_NOPREFIX);
  MoveWindow(child_, 60, 10, 30, 30, FALSE);
  PaintTopWhite();
  DrawTextW(dc, u"W", 1, &cell, DT_SINGLELINE | DT_NOPREFIX);
  ReleaseDC(child_, dc);
  EXPECT_EQ(TopPixel(60, 10), kBlack);  // the opaque cell starts at the child's corner
  EXPECT_EQ(TopPixel(10, 20), kWhite);
}

TEST_F(KeptDc, DrawsNothingOnceItsWindowIsGone) {
  HDC dc = GetDC(child_);
  RECT huge{-500, -500, 500, 500};
  FillRect(dc, &huge, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DestroyWindow(child_);
  FillRect(dc, &huge, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(child_, dc);
  EXPECT_EQ(TopPixel(10, 20), kWhite);
}

TEST_F(KeptDc, NewScreenSettingsMoveTheScrollBarEdge) {
  SetWindowLongW(child_, GWL_STYLE, GetWindowLongW(child_, GWL_STYLE) | WS_VSCROLL);
  HDC dc = GetDC(child_);
  RECT huge{-500, -500, 500, 500};
  FillRect(dc, &huge, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  auto settings = qor::device_settings::Current();
  settings.dpiX /= 2;  // a narrower bar: more of the child is client area
  ASSERT_TRUE(qor::device_settings::Write(settings));
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  PaintTopWhite();
  FillRect(dc, &huge, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(child_, dc);
  EXPECT_EQ(TopPixel(39 - bar, 20), kBlack);
  EXPECT_EQ(TopPixel(40 - bar, 20), kWhite);
}

// Scroll bars are drawn outside the client area by a painter the controls install; here a
// counting one stands in for it.
int g_barPaints = 0;
void CountBarPaint(HWND) { ++g_barPaints; }

LRESULT CALLBACK PaintingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(KeptDc, ScrollBarsAreDrawnAgainOnlyWhenTheyMayHaveChanged) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &PaintingProc;
  wc.lpszClassName = u"KeptDcPainting";
  RegisterClassW(&wc);
  qor::window_rects::SetNonClientPainter(&CountBarPaint);
  struct Case {
    const char* between;
    std::function<void(HWND top, HWND list)> apply;
    bool drawnAgain;
  };
  const Case cases[] = {
      {"nothing", [](HWND, HWND) {}, false},
      {"only the client area invalidated", [](HWND, HWND l) { InvalidateRect(l, nullptr, TRUE); }, false},
      {"another window of the process moved", [](HWND t, HWND) { MoveWindow(t, 0, 0, 100, 80, FALSE); }, true},
      {"resized", [](HWND, HWND l) { MoveWindow(l, 10, 10, 50, 40, FALSE); }, true},
      {"restyled", [](HWND, HWND l) { SetWindowLongW(l, GWL_STYLE, GetWindowLongW(l, GWL_STYLE) | WS_HSCROLL); }, true},
      {"hidden and shown", [](HWND, HWND l) { ShowWindow(l, SW_HIDE); ShowWindow(l, SW_SHOWNA); }, true},
      {"the parent painting over it", [](HWND t, HWND) { InvalidateRect(t, nullptr, TRUE); }, true},
      {"the parent painting beside it", [](HWND t, HWND) { RECT r{70, 60, 90, 70}; InvalidateRect(t, &r, TRUE); }, false},
  };
  HWND top = CreateWindowExW(0, u"KeptDcPainting", u"", WS_POPUP | WS_VISIBLE, 20, 30, 100, 80, nullptr, nullptr,
                             nullptr, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.between);
    HWND list = CreateWindowExW(0, u"KeptDcPainting", u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 10, 10, 40, 40, top,
                                nullptr, nullptr, nullptr);
    UpdateWindow(top);
    g_barPaints = 0;
    InvalidateRect(list, nullptr, TRUE);
    UpdateWindow(list);
    EXPECT_EQ(g_barPaints, 0);  // drawn when it was first shown
    c.apply(top, list);
    InvalidateRect(list, nullptr, TRUE);
    UpdateWindow(top);
    EXPECT_EQ(g_barPaints, c.drawnAgain ? 1 : 0);
    DestroyWindow(list);
  }
  DestroyWindow(top);
  qor::window_rects::SetNonClientPainter(nullptr);
}

}  // namespace
