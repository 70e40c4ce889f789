// What the device's processes share about windows: rectangles, stacking, and the pixels of
// top-level windows in surface files the screen program maps.
#include "temp_device.h"

#include <windows.h>
#include <win/screen_link.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

using qor::screen_link::ScreenLayer;
using qor::screen_link::SurfaceView;

uint32_t Value(HWND hwnd) { return static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(hwnd)); }

class SharedState : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = u"SharedStateWindow";
    RegisterClassW(&wc);
  }
  HWND Make(int x, int y, int w, int h, DWORD style = WS_POPUP | WS_VISIBLE, DWORD exStyle = 0, HWND parent = nullptr) {
    HWND hwnd = CreateWindowExW(exStyle, u"SharedStateWindow", u"w", style, x, y, w, h, parent, nullptr, nullptr, nullptr);
    made_.push_back(hwnd);
    return hwnd;
  }
  void TearDown() override {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it)
      if (IsWindow(*it)) DestroyWindow(*it);
  }
  std::filesystem::path SurfaceFile(HWND hwnd) {
    char name[16];
    std::snprintf(name, sizeof name, "%08x", Value(hwnd));
    return device_.Root() / "run" / "surfaces" / name;
  }
  static std::vector<uint32_t> Order() {
    std::vector<uint32_t> order;
    for (const ScreenLayer& layer : qor::screen_link::VisibleTopLevelWindows()) order.push_back(layer.hwnd);
    return order;
  }
  std::vector<HWND> made_;
};

TEST_F(SharedState, StackingRunsBottomToTopWithTheTopmostBandAbove) {
  HWND a = Make(0, 0, 50, 50);
  HWND topmost = Make(0, 0, 50, 50, WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST);
  HWND b = Make(10, 20, 30, 40);
  HWND hidden = Make(0, 0, 5, 5, WS_POPUP);
  Make(1, 1, 5, 5, WS_CHILD | WS_VISIBLE, 0, b);  // children are not layers
  EXPECT_EQ(Order(), (std::vector<uint32_t>{Value(a), Value(b), Value(topmost)}));

  SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(Order(), (std::vector<uint32_t>{Value(b), Value(a), Value(topmost)}));
  SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(Order(), (std::vector<uint32_t>{Value(a), Value(topmost), Value(b)}));
  SetWindowPos(b, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(Order(), (std::vector<uint32_t>{Value(a), Value(b), Value(topmost)}));
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(Order(), (std::vector<uint32_t>{Value(b), Value(a), Value(topmost)}));
  EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), topmost) << "the desktop's first child is the top window";
  EXPECT_EQ(GetWindow(topmost, GW_HWNDNEXT), a);

  ShowWindow(hidden, SW_SHOWNA);
  EXPECT_EQ(Order().back(), Value(topmost));
  EXPECT_EQ(Order().size(), 4u);

  auto layers = qor::screen_link::VisibleTopLevelWindows();
  const ScreenLayer& top = layers.back();
  EXPECT_TRUE(top.topmost);
  EXPECT_EQ(top.pid, getpid());
  EXPECT_EQ(top.className, u"SharedStateWindow");
  for (const auto& layer : layers)
    if (layer.hwnd == Value(b)) {
      EXPECT_EQ(layer.rect.left, 10);
      EXPECT_EQ(layer.rect.bottom, 60);
    }
}

TEST_F(SharedState, ScrollBarIsOutsideTheClientArea) {
  HWND plain = Make(0, 0, 200, 100);
  HWND scrolled = Make(0, 0, 200, 100, WS_POPUP | WS_VISIBLE | WS_VSCROLL);
  RECT window{}, client{};
  GetWindowRect(scrolled, &window);
  GetClientRect(scrolled, &client);
  EXPECT_EQ(window.right - window.left, 200);
  EXPECT_EQ(client.right, 200 - GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_GT(GetSystemMetrics(SM_CXVSCROLL), 4) << "the Today item tells the scroll bar by width - client > 4";
  GetClientRect(plain, &client);
  EXPECT_EQ(client.right, 200);
}

TEST_F(SharedState, DrawingReachesTheSurfaceFileWithItsDamage) {
  HWND top = Make(30, 40, 60, 50);
  HWND child = Make(10, 20, 20, 10, WS_CHILD | WS_VISIBLE, 0, top);
  HDC dc = GetDC(top);
  RECT all{0, 0, 60, 50};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &all, red);
  ReleaseDC(top, dc);

  auto view = SurfaceView::Open(Value(top));
  ASSERT_TRUE(view);
  EXPECT_EQ(view->Width(), 60);
  EXPECT_EQ(view->Height(), 50);
  EXPECT_EQ(view->Row(0)[0], 0xF800);
  EXPECT_EQ(view->Row(49)[59], 0xF800);
  EXPECT_EQ(view->Row(50), nullptr);
  RECT first = view->TakeDamage();
  EXPECT_EQ(first.right, 60) << "a new reader starts with the whole surface";
  RECT none = view->TakeDamage();
  EXPECT_TRUE(IsRectEmpty(&none));

  uint64_t before = qor::screen_link::ScreenSequence();
  HDC childDc = GetDC(child);
  RECT inside{2, 3, 6, 5};
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(childDc, &inside, blue);
  ReleaseDC(child, childDc);
  EXPECT_GT(qor::screen_link::ScreenSequence(), before);
  RECT damage = view->TakeDamage();
  // The child's DC may touch its whole client area, (10, 20)-(30, 30) of the surface.
  EXPECT_LE(damage.left, 12);
  EXPECT_LE(damage.top, 23);
  EXPECT_GE(damage.right, 16);
  EXPECT_GE(damage.bottom, 25);
  EXPECT_GE(damage.left, 10);
  EXPECT_LE(damage.right, 30);
  EXPECT_EQ(view->Row(23)[12], 0x001F);
  EXPECT_EQ(view->Row(22)[12], 0xF800);
  DeleteObject(red);
  DeleteObject(blue);
}

// Disabled: asserts the surface file layout that sealed memory files replaced; to be rewritten for the new note.
TEST_F(SharedState, DISABLED_SurfaceFileLayoutIsFixed) {
  HWND top = Make(0, 0, 3, 2);
  HDC dc = GetDC(top);
  RECT pixel{0, 0, 1, 1};
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  FillRect(dc, &pixel, green);
  ReleaseDC(top, dc);
  DeleteObject(green);
  std::ifstream in(SurfaceFile(top), std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 232u + 8u * 2u);  // stride 8: three 16-bit pixels rounded up to 4 bytes
  auto u32 = [&](size_t at) { uint32_t v; std::memcpy(&v, bytes.data() + at, 4); return v; };
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "QSF1");
  EXPECT_EQ(u32(4), 232u);
  EXPECT_EQ(u32(8), 3u);
  EXPECT_EQ(u32(12), 2u);
  EXPECT_EQ(u32(16), 8u);
  EXPECT_EQ(u32(20), 565u);
  EXPECT_EQ(u32(24), 0u);
  EXPECT_EQ(bytes[232], 0xE0);  // green 0x07E0, little-endian, top-left
  EXPECT_EQ(bytes[233], 0x07);
  EXPECT_EQ(bytes[234], 0xFF);  // white until drawn
}

TEST_F(SharedState, AWorkerThreadDrawsStraightIntoTheWindow) {
  HWND top = Make(0, 0, 40, 40);
  std::thread worker([&] {
    HDC dc = GetDC(top);
    RECT r{0, 0, 40, 40};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(top, dc);
  });
  worker.join();
  auto view = SurfaceView::Open(Value(top));
  ASSERT_TRUE(view);
  EXPECT_EQ(view->Row(20)[20], 0x0000);
}

TEST_F(SharedState, AResizedWindowGetsANewSurfaceAndOldReadersAreTold) {
  HWND top = Make(0, 0, 40, 40);
  ReleaseDC(top, GetDC(top));
  HDC dc = GetDC(top);
  RECT r{0, 0, 1, 1};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(top, dc);
  auto old = SurfaceView::Open(Value(top));
  ASSERT_TRUE(old);
  EXPECT_FALSE(old->Replaced());
  MoveWindow(top, 0, 0, 80, 20, TRUE);
  dc = GetDC(top);
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(top, dc);
  EXPECT_TRUE(old->Replaced());
  auto fresh = SurfaceView::Open(Value(top));
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->Width(), 80);
  EXPECT_EQ(fresh->Height(), 20);
  EXPECT_EQ(old->Width(), 40) << "the old view keeps reading its own mapping";
  DestroyWindow(top);
  EXPECT_FALSE(std::filesystem::exists(SurfaceFile(top))) << "a destroyed window's surface goes with it";
}

// A surface file another process wrote must never make a reader go out of bounds.
// Disabled: asserts the surface file layout that sealed memory files replaced; to be rewritten for the new note.
TEST_F(SharedState, DISABLED_DamagedSurfaceFilesAreRefused) {
  std::filesystem::create_directories(device_.Root() / "run" / "surfaces");
  auto path = device_.Root() / "run" / "surfaces" / "00000042";
  auto write = [&](uint32_t width, uint32_t height, uint32_t stride, uint32_t format, size_t pixelBytes) {
    std::vector<unsigned char> bytes(232 + pixelBytes, 0);
    uint32_t fields[6] = {0x31465351, 232, width, height, stride, format};
    std::memcpy(bytes.data(), fields, sizeof fields);
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                   static_cast<std::streamsize>(bytes.size()));
  };
  write(4, 4, 8, 565, 32);
  EXPECT_TRUE(SurfaceView::Open(0x42)) << "the well-formed case opens";
  struct Case { uint32_t width, height, stride, format; size_t pixels; const char* what; };
  for (const Case& c : {Case{4, 4, 8, 565, 31, "file shorter than its rows"},
                        Case{4, 0x40000000, 8, 565, 32, "height past the file"},
                        Case{4, 4, 6, 565, 32, "stride shorter than a row"},
                        Case{0xFFFFFFFF, 1, 8, 565, 32, "absurd width"},
                        Case{4, 4, 0x80000000, 565, 32, "stride overflowing"},
                        Case{4, 4, 8, 888, 32, "unknown format"}}) {
    write(c.width, c.height, c.stride, c.format, c.pixels);
    EXPECT_FALSE(SurfaceView::Open(0x42)) << c.what;
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc).write("QSF1", 4);
  EXPECT_FALSE(SurfaceView::Open(0x42)) << "a header cut short";
}

TEST_F(SharedState, TheScreenSleepsUntilSomethingChanges) {
  HWND top = Make(0, 0, 10, 10);
  uint64_t seen = qor::screen_link::ScreenSequence();
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(qor::screen_link::WaitForScreenChange(seen, 150));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(140));

  std::atomic<bool> woke{false};
  std::thread screen([&] { woke = qor::screen_link::WaitForScreenChange(seen, 10000); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  MoveWindow(top, 5, 5, 10, 10, FALSE);
  screen.join();
  EXPECT_TRUE(woke);
  EXPECT_GT(qor::screen_link::ScreenSequence(), seen);
}

TEST_F(SharedState, WorkAreaLeavesTheTaskBarStrip) {
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(qor::screen_link::TaskBarHeight(), 52);  // 26 pixels at 96 dpi on the 192-dpi device
  EXPECT_EQ(work.top, 52);
  EXPECT_EQ(work.bottom, 640);
  EXPECT_EQ(work.right, 480);
}

TEST_F(SharedState, FullScreenFlagsAreKeptPerWindow) {
  HWND top = Make(0, 0, 10, 10);
  EXPECT_TRUE(SHFullScreen(top, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON));
  auto flagsOf = [&] {
    for (const auto& layer : qor::screen_link::VisibleTopLevelWindows())
      if (layer.hwnd == Value(top)) return layer.fullScreenFlags;
    return DWORD{0xFFFF};
  };
  EXPECT_EQ(flagsOf(), DWORD{0x000A});
  EXPECT_TRUE(SHFullScreen(top, SHFS_SHOWTASKBAR));
  EXPECT_EQ(flagsOf(), DWORD{0x0008});
  EXPECT_FALSE(SHFullScreen(top, 0));
}

}  // namespace
