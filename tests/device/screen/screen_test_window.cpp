// A program with one top-level window of one colour (and, when asked, a child window of another
// colour), for the screen program's tests. It notes the input its windows get in
// "<device root>/<name>.input", one line each ("down x y", "up x y", "key vk", "char c"), and
// obeys posted commands: WM_APP+1 hide, +2 show, +3 hide the task bar (SHFullScreen), +4 show
// it, +5 busy cursor on, +6 off, +7 come to the front, +8 ask for the task bar's Done button,
// +9 hold key wParam as a hot key (identifier wParam, presses and releases). WM_COMMAND is noted
// as "command id", WM_HOTKEY as "hotkey id lParam", WM_HELP as "help <cbSize> <context type>
// <1 when the record names this window>". WM_CLOSE ends it. Once its window is shown, in front
// and drawn, it writes "<device root>/<name>.started".
// Usage: screen_test_window <name> <x> <y> <w> <h> <rrggbb> [<child x> <y> <w> <h> <rrggbb>]
#include <windows.h>
#include <win/full_screen.h>
#include <win/shell.h>

#include <win/device.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string name;

void Note(const std::string& line) {
  std::ofstream out(qor::device::Root() / (name + ".input"), std::ios::app);
  out << line << "\n";
}

COLORREF ParseColour(const char* hex) {
  const unsigned long v = std::strtoul(hex, nullptr, 16);
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(hwnd, &paint);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
      const bool child = (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) != 0;
      Note(std::string(child ? "child " : "") + (message == WM_LBUTTONDOWN ? "down " : "up ") +
           std::to_string(static_cast<short>(LOWORD(lParam))) + " " + std::to_string(static_cast<short>(HIWORD(lParam))));
      return 0;
    }
    case WM_KEYDOWN: Note("key " + std::to_string(wParam)); return 0;
    case WM_CHAR: Note("char " + std::to_string(wParam)); return 0;
    case WM_APP + 1: ShowWindow(hwnd, SW_HIDE); return 0;
    case WM_APP + 2: ShowWindow(hwnd, SW_SHOW); return 0;
    case WM_APP + 3: SHFullScreen(hwnd, SHFS_HIDETASKBAR); return 0;
    case WM_APP + 4: SHFullScreen(hwnd, SHFS_SHOWTASKBAR); return 0;
    case WM_APP + 5: SetCursor(LoadCursorW(nullptr, IDC_WAIT)); return 0;
    case WM_APP + 6: SetCursor(nullptr); return 0;
    case WM_APP + 7: SetForegroundWindow(hwnd); return 0;
    case WM_APP + 8: SHDoneButton(hwnd, SHDB_SHOW); return 0;
    case WM_COMMAND: Note("command " + std::to_string(LOWORD(wParam))); return 0;
    case WM_APP + 9: RegisterHotKey(hwnd, static_cast<int>(wParam), MOD_KEYUP, static_cast<UINT>(wParam)); return 0;
    case WM_HOTKEY: Note("hotkey " + std::to_string(wParam) + " " + std::to_string(lParam)); return 0;
    case WM_HELP: {
      const auto* help = reinterpret_cast<const HELPINFO*>(lParam);
      Note("help " + std::to_string(help->cbSize) + " " + std::to_string(help->iContextType) + " " +
           std::to_string(help->hItemHandle == hwnd));
      return TRUE;
    }
    case WM_DESTROY:
      if (!(GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)) PostQuitMessage(0);
      return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7 && argc != 12) {
    std::fprintf(stderr, "usage: screen_test_window <name> <x> <y> <w> <h> <rrggbb> [<x> <y> <w> <h> <rrggbb>]\n");
    return 2;
  }
  name = argv[1];
  const std::u16string className = u"ScreenTest_" + Wide(name);
  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProc;
  wc.lpszClassName = className.c_str();
  wc.hbrBackground = CreateSolidBrush(ParseColour(argv[6]));
  RegisterClassW(&wc);
  const std::u16string title = Wide(name);
  HWND top = CreateWindowExW(0, className.c_str(), title.c_str(), 0, atoi(argv[2]), atoi(argv[3]),
                             atoi(argv[4]), atoi(argv[5]), nullptr, nullptr, nullptr, nullptr);
  if (!top) return 1;
  if (argc == 12) {
    const std::u16string childClass = className + u"_child";
    WNDCLASSW cc = wc;
    cc.lpszClassName = childClass.c_str();
    cc.hbrBackground = CreateSolidBrush(ParseColour(argv[11]));
    RegisterClassW(&cc);
    HWND child = CreateWindowExW(0, childClass.c_str(), u"", WS_CHILD, atoi(argv[7]), atoi(argv[8]), atoi(argv[9]),
                                 atoi(argv[10]), top, nullptr, nullptr, nullptr);
    ShowWindow(child, SW_SHOW);
  }
  ShowWindow(top, SW_SHOW);
  SetForegroundWindow(top);
  UpdateWindow(top);
  std::ofstream(qor::device::Root() / (name + ".started")) << "started\n";
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
