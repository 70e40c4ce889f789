// Update regions and WM_PAINT: when it comes, what it paints, erasing with the class brush.
#include "temp_device.h"
#include "test_window.h"

#include <windows.h>
#include <win/screen_link.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using qor::test::TestWindow;

// One WM_PAINT as the handler received it: the window, the area BeginPaint reported, and whether
// an erase was still owed.
struct Paint {
  HWND hwnd;
  RECT rcPaint;
  BOOL fErase;
};

class Painting : public qor::test::DeviceTest {
 protected:
  // Runs everything queued for this thread, WM_PAINT included, until the queue is empty.
  static void RunQueue() {
    MSG msg;
    // Stops after 1000 messages so that a window that keeps asking for paints cannot hang the
    // test. PeekMessageW hands out WM_PAINT only once nothing else is queued, so paints run last.
    for (int i = 0; i < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessageW(&msg);
  }
  // BeginPaint and EndPaint validate the update region, so a recorded window is not painted again
  // until something new is invalidated. The tests at the end of
  // TwoInvalidationsMakeOnePaintOfTheirUnion rely on this.
  TestWindow::Handler Recorder() {
    return [this](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (message != WM_PAINT) return std::nullopt;
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      paints_.push_back(Paint{hwnd, ps.rcPaint, ps.fErase});
      EndPaint(hwnd, &ps);
      return 0;
    };
  }
  // Paints in the order they were dispatched; tests clear it after their first RunQueue so that
  // the paint from showing the window is not counted.
  std::vector<Paint> paints_;
};

TEST_F(Painting, TwoInvalidationsMakeOnePaintOfTheirUnion) {
  TestWindow w(u"PaintUnion", Recorder(), WS_POPUP | WS_VISIBLE);
  MoveWindow(w.hwnd(), 0, 0, 200, 100, FALSE);
  RunQueue();
  paints_.clear();
  // The union of these two rectangles is bounded by left 10, top 5, right 60, bottom 20, which is
  // what the single paint must report.
  RECT a{10, 10, 20, 20}, b{50, 5, 60, 15};
  InvalidateRect(w.hwnd(), &a, FALSE);
  InvalidateRect(w.hwnd(), &b, FALSE);
  RECT update{};
  // The update region exists as soon as InvalidateRect returns, before any message is run.
  EXPECT_TRUE(GetUpdateRect(w.hwnd(), &update, FALSE));
  RunQueue();
  ASSERT_EQ(paints_.size(), 1u);
  EXPECT_EQ(paints_[0].rcPaint.left, 10);
  EXPECT_EQ(paints_[0].rcPaint.top, 5);
  EXPECT_EQ(paints_[0].rcPaint.right, 60);
  EXPECT_EQ(paints_[0].rcPaint.bottom, 20);
  EXPECT_FALSE(GetUpdateRect(w.hwnd(), &update, FALSE));
  RunQueue();
  EXPECT_EQ(paints_.size(), 1u) << "a validated window gets no more WM_PAINT";
}

TEST_F(Painting, PaintWaitsForEverythingElseInTheQueue) {
  TestWindow w(u"PaintLast", Recorder(), WS_POPUP | WS_VISIBLE);
  RunQueue();
  // The window is invalidated before the post, yet the post is taken first.
  InvalidateRect(w.hwnd(), nullptr, FALSE);
  PostMessageW(w.hwnd(), WM_USER, 0, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, UINT{WM_USER});
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, UINT{WM_PAINT});
  // Without validation, the next peek would return WM_PAINT again, because the region stays
  // invalid.
  ValidateRect(w.hwnd(), nullptr);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Painting, EraseUsesTheClassBrushAndPaintIsClippedToTheUpdate) {
  WNDCLASSW wc{};
  // DefWindowProcW erases with hbrBackground, so the class brush alone decides the erased colour.
  wc.lpfnWndProc = &DefWindowProcW;
  wc.lpszClassName = u"PaintErase";
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, u"PaintErase", u"", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr, nullptr, nullptr);
  // Paints at once, erasing the whole 40x40 window black; the far corner pixel at (39,39) checks
  // that.
  UpdateWindow(hwnd);
  auto view = qor::screen_link::SurfaceView::Open(static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(hwnd)));
  ASSERT_TRUE(view);
  EXPECT_EQ(view->Row(39)[39], 0x0000) << "erased with the class brush when shown";

  RECT part{5, 5, 10, 10};
  // The FALSE erase flag is why fErase is false below.
  InvalidateRect(hwnd, &part, FALSE);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  EXPECT_FALSE(ps.fErase);
  RECT all{0, 0, 40, 40};
  // Fills all 40x40 pixels, but BeginPaint clipped the DC to part, so (5,5) turns white while
  // (20,20) stays black.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EndPaint(hwnd, &ps);
  EXPECT_EQ(view->Row(5)[5], 0xFFFF);
  EXPECT_EQ(view->Row(20)[20], 0x0000) << "nothing drawn outside the update region";
  DestroyWindow(hwnd);
}

// The screen reads what changed from a ring of eight notes; a paint that noted every one of its
// calls ran past the ring and made the screen copy the whole window for a small change.
TEST_F(Painting, APaintOfManyCallsReachesTheScreenAsItsUpdateArea) {
  // Captured by reference: setting it to BLACK_BRUSH later makes the next paint draw black bands.
  int bandColour = WHITE_BRUSH;
  TestWindow w(u"PaintNotes", [&bandColour](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message != WM_PAINT) return std::nullopt;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    // Twenty 5-pixel bands cover all 100 rows, so one paint makes many drawing calls.
    for (int i = 0; i < 20; ++i) {
      RECT band{0, i * 5, 200, i * 5 + 5};
      FillRect(dc, &band, static_cast<HBRUSH>(GetStockObject(bandColour)));
    }
    RECT text{0, 0, 200, 100};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    DrawTextW(dc, u"Notes", 5, &text, DT_SINGLELINE | DT_NOPREFIX);
    EndPaint(hwnd, &ps);
    return 0;
  }, WS_POPUP | WS_VISIBLE);
  MoveWindow(w.hwnd(), 0, 0, 200, 100, FALSE);
  RunQueue();
  auto view = qor::screen_link::SurfaceView::Open(static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(w.hwnd())));
  ASSERT_TRUE(view);
  // Discards the damage from the first paint, so the next reading holds only the second.
  view->TakeDamage();

  bandColour = BLACK_BRUSH;
  RECT part{20, 30, 60, 50};
  InvalidateRect(w.hwnd(), &part, FALSE);
  // Although the handler fills every band, the damage must equal part, {20,30,60,50}. (20,30) and
  // (59,49) are its inside corners; row 29 lies just above it.
  UpdateWindow(w.hwnd());
  const RECT damage = view->TakeDamage();
  EXPECT_EQ(damage.left, 20);
  EXPECT_EQ(damage.top, 30);
  EXPECT_EQ(damage.right, 60);
  EXPECT_EQ(damage.bottom, 50);
  EXPECT_EQ(view->Row(30)[20], 0x0000);
  EXPECT_EQ(view->Row(49)[59], 0x0000);
  EXPECT_EQ(view->Row(29)[20], 0xFFFF) << "outside the update area the bands stay white";

  // Drawing outside a paint reaches the screen at once, before the DC is released.
  HDC dc = GetDC(w.hwnd());
  RECT corner{150, 80, 160, 90};
  FillRect(dc, &corner, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  const RECT drawn = view->TakeDamage();
  // Outside a paint no update region bounds the drawing, so the damage only has to contain the
  // filled corner.
  EXPECT_TRUE(drawn.left <= 150 && drawn.top <= 80 && drawn.right >= 160 && drawn.bottom >= 90);
  ReleaseDC(w.hwnd(), dc);
}

TEST_F(Painting, UpdateWindowPaintsAtOnceAndParentsBeforeChildren) {
  TestWindow parent(u"PaintParent", Recorder(), WS_POPUP | WS_VISIBLE);
  MoveWindow(parent.hwnd(), 0, 0, 100, 100, FALSE);
  TestWindow child(u"PaintChild", Recorder(), WS_CHILD | WS_VISIBLE, parent.hwnd());
  MoveWindow(child.hwnd(), 10, 10, 20, 20, FALSE);
  RunQueue();
  paints_.clear();
  RECT over{0, 0, 15, 15};
  // In parent coordinates the child covers 10..30, so this rectangle overlaps its first 5 pixels.
  // In child coordinates that overlap is 0..5, hence right == 5.
  InvalidateRect(parent.hwnd(), &over, TRUE);
  UpdateWindow(parent.hwnd());
  ASSERT_EQ(paints_.size(), 2u) << "no pumping needed";
  EXPECT_EQ(paints_[0].hwnd, parent.hwnd());
  EXPECT_EQ(paints_[1].hwnd, child.hwnd()) << "the child drew over its parent afterwards";
  EXPECT_EQ(paints_[1].rcPaint.right, 5) << "only the part of the child that was covered";
  // Nothing is invalid any more, so this call paints nothing.
  UpdateWindow(parent.hwnd());
  EXPECT_EQ(paints_.size(), 2u);
}

TEST_F(Painting, SetRedrawHoldsPaintingBack) {
  TestWindow w(u"PaintRedraw", Recorder(), WS_POPUP | WS_VISIBLE);
  RunQueue();
  paints_.clear();
  // While redraw is off, the invalidation produces no WM_PAINT; turning it back on lets exactly
  // one paint through.
  SendMessageW(w.hwnd(), WM_SETREDRAW, FALSE, 0);
  InvalidateRect(w.hwnd(), nullptr, FALSE);
  RunQueue();
  EXPECT_TRUE(paints_.empty());
  SendMessageW(w.hwnd(), WM_SETREDRAW, TRUE, 0);
  RunQueue();
  EXPECT_EQ(paints_.size(), 1u);
}

TEST_F(Painting, ShowingAWindowPaintsItWithWmShowWindow) {
  std::vector<UINT> seen;
  TestWindow w(u"PaintShow", [&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    // Records 1 or 0 for shown or hidden, next to the WM_PAINT value, which differs from both.
    if (message == WM_SHOWWINDOW) seen.push_back(wParam ? 1 : 0);
    if (message == WM_PAINT) seen.push_back(WM_PAINT);
    return std::nullopt;
  }, WS_POPUP);
  ShowWindow(w.hwnd(), SW_SHOW);
  RunQueue();
  ShowWindow(w.hwnd(), SW_HIDE);
  // Hiding sends WM_SHOWWINDOW at once, without the queue running, so its 0 follows the paint from
  // showing.
  EXPECT_EQ(seen, (std::vector<UINT>{1, WM_PAINT, 0}));
  ShowWindow(w.hwnd(), SW_MINIMIZE);
  EXPECT_TRUE(IsIconic(w.hwnd()));
  EXPECT_FALSE(IsWindowVisible(w.hwnd()));
  ShowWindow(w.hwnd(), SW_RESTORE);
  EXPECT_FALSE(IsIconic(w.hwnd()));
}

}  // namespace
