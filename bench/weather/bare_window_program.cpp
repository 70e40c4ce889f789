// The start-up benchmark's baseline: a program that only opens a full-screen window in the
// screen and paints it one colour, on the same platform libraries the weather program uses.
#include <win/gdi.h>
#include <win/window.h>
#include <win/window_rects.h>

#include <sys/prctl.h>
#include <signal.h>
#include <unistd.h>

namespace {

LRESULT CALLBACK BareProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      HDC dc = BeginPaint(hwnd, &paint);
      RECT client{};
      GetClientRect(hwnd, &client);
      HBRUSH brush = CreateSolidBrush(RGB(32, 64, 128));
      FillRect(dc, &client, brush);
      DeleteObject(brush);
      EndPaint(hwnd, &paint);
      // The start-up benchmark reads the screen back only once the window has painted.
      static bool said = false;
      if (!said) {
        said = true;
        static const char kPainted[] = "bare window painted\n";
        (void)!write(STDERR_FILENO, kPainted, sizeof kPainted - 1);
      }
      return 0;
    }
    case WM_CLOSE:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace

int main() {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  WNDCLASSW wc{};
  wc.lpfnWndProc = BareProc;
  wc.lpszClassName = u"BareStartWindow";
  if (!RegisterClassW(&wc)) return 3;
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, u"Bare", WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                              GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, nullptr, nullptr);
  if (!hwnd) return 3;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
