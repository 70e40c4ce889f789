// A second process for the window manager tests: shows one window of a plain colour and prints
// what reaches it, one line an event; the test drives it with the commands below, posted to
// its window.
#include <windows.h>

#include <sys/prctl.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "window_manager_protocol.h"

namespace {

// Set once from the last argument in main and used to fill the client area on every WM_PAINT.
COLORREF g_color = 0;

// Flushes after each line so the test sees every event as soon as it happens.
void Say(const char* format, long a = 0, long b = 0) {
  std::printf(format, a, b);
  std::printf("\n");
  std::fflush(stdout);
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace qor::test::wm;
  switch (message) {
    // Fills the whole client rectangle with g_color, then reports "paint".
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      HBRUSH brush = CreateSolidBrush(g_color);
      RECT client;
      GetClientRect(hwnd, &client);
      FillRect(dc, &client, brush);
      DeleteObject(brush);
      EndPaint(hwnd, &ps);
      Say("paint");
      return 0;
    }
    case WM_LBUTTONDOWN: Say("down %ld %ld", GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_MOUSEMOVE: Say("move %ld %ld", GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_LBUTTONUP: Say("up %ld %ld", GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)); return 0;
    case WM_KEYDOWN: Say("keydown %ld", static_cast<long>(wParam)); return 0;
    case WM_CHAR: Say("char %ld", static_cast<long>(wParam)); return 0;
    // Reports the activation state and lParam, then still passes the message to the default
    // procedure.
    case WM_ACTIVATE: Say("activate %ld %ld", LOWORD(wParam), static_cast<long>(lParam));
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_SETFOCUS: Say("setfocus"); return 0;
    case WM_SIZE: Say("size %ld %ld", LOWORD(lParam), HIWORD(lParam)); return 0;
    // The next cases are the test's commands. Each one does its action and then prints a word, so
    // the test can wait for that word.
    case kCapture: SetCapture(hwnd); Say("captured"); return 0;
    case kHide: ShowWindow(hwnd, SW_HIDE); Say("hidden"); return 0;
    case kFullScreen: Say("fullscreen %ld", SHFullScreen(hwnd, static_cast<DWORD>(wParam))); return 0;
    // A nonzero wParam selects the wait cursor; zero restores the arrow.
    case kBusy: SetCursor(LoadCursorW(nullptr, wParam ? IDC_WAIT : IDC_ARROW)); Say("cursor"); return 0;
    case kForward: SetForegroundWindow(hwnd); Say("forward"); return 0;
    // Posting quit ends the message loop in main, which then returns 0.
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

// window_manager_child <x> <y> <width> <height> <colour as hex RRGGBB>
int main(int argc, char** argv) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive the test
  // Each early exit uses its own code: 2 for too few arguments, 3 for a failed registration, 4 for
  // a failed creation.
  if (argc < 6) return 2;
  // The hex argument is parsed as RRGGBB. For example, "FF8000" gives 0xFF8000 and splits into
  // RGB(255, 128, 0).
  unsigned long rgb = std::strtoul(argv[5], nullptr, 16);
  g_color = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.lpszClassName = u"WindowManagerChild";
  if (!RegisterClassW(&wc)) return 3;
  HWND hwnd = CreateWindowExW(0, u"WindowManagerChild", u"child", WS_POPUP, std::atoi(argv[1]), std::atoi(argv[2]),
                              std::atoi(argv[3]), std::atoi(argv[4]), nullptr, nullptr, nullptr, nullptr);
  if (!hwnd) return 4;
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
  // The handle is printed only after the window is shown and updated, so the test can post
  // commands to it from then on.
  Say("ready %ld", static_cast<long>(HandleToULong(hwnd)));
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0)) {
    // Turns key presses into WM_CHAR messages, which Proc reports as "char" lines.
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
