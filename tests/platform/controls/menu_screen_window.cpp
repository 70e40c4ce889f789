// A program for the menu screen tests: a white window above a menu bar made from menu 800. Tap
// and hold on the window opens a context menu (a checked item, a grey one, a separator and a
// submenu of radio items) at the pen. It notes what happens in "<device root>/<name>.input",
// one line each: "init <n>" (WM_INITMENUPOPUP, n-th), "chose <id>" (the context menu's answer),
// "tap" (a tap that was no hold), "command <id>" (WM_COMMAND). WM_CLOSE ends it.
// Usage: menu_screen_window <name>
#include <windows.h>

#include <win/device.h>

#include <fstream>
#include <string>

namespace {

std::string name;
int initCount = 0;

void Note(const std::string& line) {
  std::ofstream out(qor::device::Root() / (name + ".input"), std::ios::app);
  out << line << "\n";
}

void ShowContextMenu(HWND hwnd, POINT client) {
  HMENU view = CreatePopupMenu();
  AppendMenuW(view, MF_STRING, 311, u"Day");
  AppendMenuW(view, MF_STRING, 312, u"Week");
  AppendMenuW(view, MF_STRING, 313, u"Month");
  CheckMenuRadioItem(view, 311, 313, 312, MF_BYCOMMAND);
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 301, u"Refresh");
  AppendMenuW(menu, MF_STRING | MF_CHECKED, 302, u"Metric units");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING | MF_GRAYED, 303, u"Delete city");
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(view), u"View");
  AppendMenuW(menu, MF_STRING, 304, u"About");
  POINT screen = client;
  ClientToScreen(hwnd, &screen);
  BOOL chosen = TrackPopupMenuEx(menu, TPM_RETURNCMD, screen.x, screen.y, hwnd, nullptr);
  DestroyMenu(menu);
  Note("chose " + std::to_string(chosen));
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN: {
      POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      SHRGINFO gesture{20, hwnd, p, SHRG_RETURNCMD};
      if (SHRecognizeGesture(&gesture) == GN_CONTEXTMENU)
        ShowContextMenu(hwnd, p);
      else
        Note("tap");
      return 0;
    }
    case WM_INITMENUPOPUP: Note("init " + std::to_string(++initCount)); return 0;
    case WM_COMMAND: Note("command " + std::to_string(LOWORD(wParam))); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  name = argv[1];
  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProc;
  wc.lpszClassName = u"MenuScreenWindow";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1));
  RegisterClassW(&wc);
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, u"Menus", WS_POPUP, work.left, work.top, work.right - work.left,
                              work.bottom - work.top, nullptr, nullptr, nullptr, nullptr);
  if (!hwnd) return 1;
  SHMENUBARINFO bar{};
  bar.cbSize = 36;
  bar.hwndParent = hwnd;
  bar.dwFlags = SHCMBF_HMENU;
  bar.nToolBarId = 800;
  if (!SHCreateMenuBar(&bar)) return 1;
  // The window takes the work area that is left above the bar.
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  MoveWindow(hwnd, work.left, work.top, work.right - work.left, work.bottom - work.top, FALSE);
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);
  Note("ready");
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
