// The window manager's two costs that users feel, each beside its baseline in the same run:
// a tap from the screen (DeliverPen) to WM_LBUTTONDOWN in another process and back, and a
// full-screen InvalidateRect + WM_PAINT of a 480 x 640 16-bit window that blits a whole picture,
// beside a BitBlt of the same size between memory bitmaps.
#include "bench_peer.h"
#include "temp_device.h"

#include <windows.h>
#include <win/screen_link.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeWindow(const WCHAR* className, WNDPROC proc, DWORD style, int width, int height) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  RegisterClassW(&wc);
  return CreateWindowExW(0, className, u"", style, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
}

void ReportMedian(benchmark::State& state, std::vector<double>& seconds) {
  if (seconds.empty()) return;
  std::nth_element(seconds.begin(), seconds.begin() + static_cast<long>(seconds.size() / 2), seconds.end());
  state.counters["median_us"] = seconds[seconds.size() / 2] * 1e6;
}

void BM_TapToAnotherProcess(benchmark::State& state) {
  qor::test::TempDevice device;
  // This process's window hears back from the peer; hidden, it is never under the pen.
  HWND notify = MakeWindow(u"TapNotify", PlainProc, WS_POPUP, 10, 10);
  qor::bench::Peer peer({"taps", std::to_string(HandleToULong(notify))});
  std::vector<double> seconds;
  for (auto _ : state) {
    auto start = Clock::now();
    qor::screen_link::DeliverPen(POINT{10, 10}, qor::screen_link::PenAction::Down, 0);
    MSG msg;
    bool answered = false;
    for (int waits = 0; !answered && waits < 5; ++waits) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_POSTMESSAGE);
      answered = PeekMessageW(&msg, notify, WM_APP + 1, WM_APP + 1, PM_REMOVE);
    }
    if (!answered) {
      state.SkipWithError("the tap was not answered");
      break;
    }
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(elapsed);
    seconds.push_back(elapsed);
    qor::screen_link::DeliverPen(POINT{10, 10}, qor::screen_link::PenAction::Up, 0);
  }
  ReportMedian(state, seconds);
  DestroyWindow(notify);
}

// The picture the window paints, and the memory bitmaps of the baseline.
struct Picture {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  Picture(int width, int height) {
    // RGB565, as the window's surface is, so that a blit is a copy of rows.
    struct {
      BITMAPINFOHEADER header;
      DWORD masks[3];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = 16;
    info.header.biCompression = BI_BITFIELDS;
    info.masks[0] = 0xF800;
    info.masks[1] = 0x07E0;
    info.masks[2] = 0x001F;
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    HBRUSH brush = CreateSolidBrush(RGB(30, 120, 200));
    FillRect(dc, &all, brush);
    DeleteObject(brush);
  }
  ~Picture() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
};

Picture* g_picture = nullptr;

LRESULT CALLBACK PaintProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    BitBlt(dc, 0, 0, 480, 640, g_picture->dc, 0, 0, SRCCOPY);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void BM_InvalidateAndPaintFullScreen(benchmark::State& state) {
  qor::test::TempDevice device;
  Picture picture(480, 640);
  g_picture = &picture;
  HWND hwnd = MakeWindow(u"PaintBench", PaintProc, WS_POPUP | WS_VISIBLE, 480, 640);
  UpdateWindow(hwnd);
  for (auto _ : state) {
    InvalidateRect(hwnd, nullptr, FALSE);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  DestroyWindow(hwnd);
  g_picture = nullptr;
  state.SetBytesProcessed(state.iterations() * 480 * 640 * 2);
}

void BM_BitBltBaseline(benchmark::State& state) {
  Picture from(480, 640), to(480, 640);
  for (auto _ : state) BitBlt(to.dc, 0, 0, 480, 640, from.dc, 0, 0, SRCCOPY);
  state.SetBytesProcessed(state.iterations() * 480 * 640 * 2);
}

BENCHMARK(BM_TapToAnotherProcess)->UseManualTime()->Iterations(2000);
BENCHMARK(BM_InvalidateAndPaintFullScreen);
BENCHMARK(BM_BitBltBaseline);

}  // namespace
