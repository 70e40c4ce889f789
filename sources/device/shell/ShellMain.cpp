// The device's shell, "\Windows\shell32.exe": it owns the desktop window (class
// "DesktopExplorerWindow"), a plain desktop under every program's windows, and the Today screen
// (class "Worker") over it with the home-screen items. Other programs find the desktop by that
// class and tell it by this process's image path. It runs until SIGTERM, SIGINT or SIGHUP, or
// until its window is closed.
#include <windows.h>
#include <win/screen_link.h>

#include "end_signals.h"
#include "message_loop.h"
#include "start_menu.h"
#include "start_menu_message.h"
#include "today_screen.h"

#include <cstdio>

namespace {

constexpr const WCHAR* kDesktopClass = u"DesktopExplorerWindow";
constexpr const WCHAR* kDesktopTitle = u"Desktop";
// The home screen's ground: the palette's menu ground (assets/README.md), apart from the
// weather program's sky.
constexpr COLORREF kDesktopColour = RGB(32, 48, 80);

CTodayScreen* g_today = nullptr;

LRESULT CALLBACK DesktopProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  static const UINT startMenuMessage = RegisterWindowMessageW(QOR_START_MENU_MESSAGE);
  if (message == startMenuMessage) {
    ShowStartMenu(hwnd);
    return 0;
  }
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(hwnd, &paint);  // the class brush erased the desktop; nothing else is drawn yet
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_ACTIVATE:
      // The desktop comes to the front (a program ended, or it was brought there): the Today
      // screen stays over it, shown, and takes the keys.
      if (LOWORD(wParam) != WA_INACTIVE && g_today && g_today->Window()) g_today->ComeForward();
      return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

int main() {
  const sigset_t endSignals = qor::device::BlockEndSignals();

  if (FindWindowW(kDesktopClass, nullptr)) {
    std::fprintf(stderr, "shell: a desktop already runs on this device\n");
    return 1;
  }
  WNDCLASSW wc{};
  wc.lpfnWndProc = DesktopProc;
  wc.lpszClassName = kDesktopClass;
  wc.hbrBackground = CreateSolidBrush(kDesktopColour);
  if (!RegisterClassW(&wc)) return 1;
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  HWND desktop = CreateWindowExW(0, kDesktopClass, kDesktopTitle, 0, 0, 0, width, height, nullptr, nullptr,
                                 nullptr, nullptr);
  if (!desktop) {
    std::fprintf(stderr, "shell: can't make the desktop window\n");
    return 1;
  }
  ShowWindow(desktop, GetForegroundWindow() ? SW_SHOWNOACTIVATE : SW_SHOW);
  SetWindowPos(desktop, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  UpdateWindow(desktop);

  // The Today screen fills the desktop below the task bar, just above the desktop itself.
  CTodayScreen today;
  const RECT todayRect{0, qor::screen_link::TaskBarHeight(), width, height};
  if (today.Create(todayRect, kDesktopColour)) {
    ShowWindow(today.Window(), GetForegroundWindow() ? SW_SHOWNOACTIVATE : SW_SHOW);
    SetWindowPos(today.Window(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(desktop, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    UpdateWindow(today.Window());
    g_today = &today;
    // With nothing but the desktop in front, the Today screen comes over it and takes the keys
    // (the desktop's activation came before there was a Today screen to hand them to).
    if (GetForegroundWindow() == desktop) today.ComeForward();
  }

  qor::device::RunUntilClosed(endSignals, desktop);
  g_today = nullptr;
  if (today.Window() && IsWindow(today.Window())) DestroyWindow(today.Window());
  DeleteObject(wc.hbrBackground);
  return 0;
}
