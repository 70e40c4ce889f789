// Window DCs draw into the top-level window's surface, at the window's place and clipped to it
// and to the windows that hold it.
#include "gdi_test_support.h"

#include "temp_device.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Each test starts with a popup at (20, 30), 100 by 80, that holds one child at (10, 20), 30 by
// 30. The child therefore covers (30, 50)-(60, 80) on the screen.
class WindowDc : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = u"GdiTestWindow";
    RegisterClassW(&wc);
    top_ = CreateWindowExW(0, u"GdiTestWindow", u"top", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(top_);
    // The window is created small and moved afterwards, so the tests check the rectangle that
    // MoveWindow set. FALSE asks for no repaint.
    MoveWindow(top_, 20, 30, 100, 80, FALSE);
    child_ = CreateWindowExW(0, u"GdiTestWindow", u"child", WS_CHILD, 0, 0, 0, 0, top_, nullptr, nullptr, nullptr);
    ASSERT_TRUE(child_);
    MoveWindow(child_, 10, 20, 30, 30, FALSE);
  }
  void TearDown() override {
    // Destroying the top-level window takes child_ and any windows a test made under it with it.
    // IsWindow skips windows a test already destroyed.
    if (IsWindow(top_)) DestroyWindow(top_);
  }
  HWND top_ = nullptr;
  HWND child_ = nullptr;
};

TEST_F(WindowDc, WindowsStartWithTheRectangleTheyWereCreatedWith) {
  // Creation coordinates are relative to the parent, so (3, 4) in a parent at (20, 30) lands at
  // (23, 34) on the screen.
  HWND plain = CreateWindowExW(0, u"GdiTestWindow", u"", WS_CHILD, 3, 4, 50, 60, top_, nullptr, nullptr, nullptr);
  RECT r{};
  ASSERT_TRUE(GetWindowRect(plain, &r));
  EXPECT_EQ(r.left, 23);  // the parent is at (20, 30)
  EXPECT_EQ(r.top, 34);
  EXPECT_EQ(r.right - r.left, 50);
  EXPECT_EQ(r.bottom - r.top, 60);
  HWND full = CreateWindowExW(0, u"GdiTestWindow", u"", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(GetWindowRect(full, &r));
  EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
  DestroyWindow(full);
}

TEST_F(WindowDc, RectanglesFollowMoves) {
  RECT r{};
  ASSERT_TRUE(GetWindowRect(child_, &r));
  // 20 + 10 = 30 and 30 + 20 = 50, and the right edge is 30 + 30 = 60.
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.top, 50);
  EXPECT_EQ(r.right, 60);
  ASSERT_TRUE(GetClientRect(child_, &r));
  EXPECT_EQ(r.right, 30);
  EXPECT_EQ(r.bottom, 30);
  POINT p{0, 0};
  ClientToScreen(child_, &p);
  EXPECT_EQ(p.x, 30);
  // Screen (30, 50) converted into the top-level's client coordinates is (10, 20), the child's
  // offset.
  ScreenToClient(top_, &p);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 20);
  // SWP_NOMOVE keeps the position, so only the size changes.
  SetWindowPos(child_, nullptr, 0, 0, 5, 6, SWP_NOMOVE | SWP_NOZORDER);
  GetWindowRect(child_, &r);
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.bottom - r.top, 6);
}

TEST_F(WindowDc, ChildDrawsIntoItsPartOfTheSurface) {
  HDC dc = GetDC(child_);
  ASSERT_TRUE(dc);
  // A rectangle far larger than the child shows that the DC clips to the child's 30 by 30 area.
  RECT huge{-100, -100, 500, 500};
  FillRect(dc, &huge, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 30, 0), CLR_INVALID);  // outside the child
  ReleaseDC(child_, dc);

  HBITMAP surface = qor::gdi::WindowSurface(child_);
  // Child and top-level share one bitmap, sized as the top-level window and not the child.
  ASSERT_EQ(surface, qor::gdi::WindowSurface(top_));
  BITMAP bm{};
  GetObjectW(surface, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 100);
  EXPECT_EQ(bm.bmHeight, 80);
  HDC top = GetDC(top_);
  // The fill covers (10, 20)-(39, 49) inclusive in the top-level. Columns 40 and 9 lie outside it
  // and keep the surface's white.
  EXPECT_EQ(GetPixel(top, 10, 20), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(top, 39, 49), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(top, 40, 49), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(top, 9, 20), RGB(255, 255, 255));
  ReleaseDC(top_, top);

  auto png = qor::test::PictureFolder() / "window_dc_child.png";
  std::filesystem::create_directories(png.parent_path());
  ASSERT_TRUE(qor::gdi::SaveBitmapAsPng(surface, png.string()));
  std::ifstream in(png, std::ios::binary);
  char signature[8] = {};
  in.read(signature, 8);
  // Bytes 1 to 3 of a PNG signature spell "PNG".
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}

// A grandchild reaching past its parent's edge (as a scrolled page's controls do) draws only
// where its parent and the top-level window's client area are.
TEST_F(WindowDc, AGrandchildIsClippedToItsParent) {
  // In the top-level, inner spans (30, 40)-(70, 80), but the child ends at (40, 50), so ink lands
  // only in (30, 40)-(39, 49).
  HWND inner = CreateWindowExW(0, u"GdiTestWindow", u"", WS_CHILD, 20, 20, 40, 40, child_, nullptr, nullptr, nullptr);
  ASSERT_TRUE(inner);  // the child is (10, 20)-(40, 50) in the top-level window
  HDC dc = GetDC(inner);
  ASSERT_TRUE(dc);
  RECT all{0, 0, 40, 40};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(inner, dc);
  HDC top = GetDC(top_);
  EXPECT_EQ(GetPixel(top, 30, 40), RGB(0, 0, 0));  // inside the child
  EXPECT_EQ(GetPixel(top, 39, 49), RGB(0, 0, 0));
  // (40, 45) is right of the child and (35, 50) is below it. (59, 79) lies in inner's own
  // rectangle but outside the child.
  for (POINT outside : {POINT{40, 45}, POINT{35, 50}, POINT{59, 79}})
    EXPECT_EQ(GetPixel(top, outside.x, outside.y), RGB(255, 255, 255)) << outside.x << "," << outside.y;
  ReleaseDC(top_, top);
}

TEST_F(WindowDc, NoDcForAWindowThatIsGone) {
  DestroyWindow(top_);
  // The child was destroyed together with its parent, so there is no DC to get.
  EXPECT_EQ(GetDC(child_), nullptr);
}

}  // namespace
