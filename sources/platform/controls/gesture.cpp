// SHRecognizeGesture: tap and hold, watched by a small loop of its own on the pen messages.
#include "control_look.h"

#include <win/gesture.h>
#include <win/kernel.h>
#include <win/structure_sizes.h>
#include <win/window.h>
#include <win/window_rects.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr DWORD kHoldMs = 500, kLongHoldMs = 1000, kPenUpInFlightMs = 200;

// Where the pen went down on the screen: the position of the pen-down message the caller is
// handling, when it came from the screen; else the caller's point.
POINT DownPoint(const SHRGINFO& info) {
  DWORD pos = GetMessagePos();
  POINT p{static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
  if (pos) return p;
  p = info.ptDown;
  ClientToScreen(info.hwndClient, &p);
  return p;
}

// What a held key sends while it is down: its character (TranslateMessage queued it before the
// key-down reached the caller) and its auto-repeats. They are not new input.
bool FromTheHeldKey(const MSG& msg) {
  if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) return true;
  return (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && (msg.lParam & (1L << 30));
}

POINT ScreenPointOf(const MSG& msg) {
  POINT p{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
  if (msg.hwnd) ClientToScreen(msg.hwnd, &p);
  return p;
}

}  // namespace

DWORD SHRecognizeGesture(PSHRGINFO info) {
  if (!info || !qor::sizes::Accepted(info->cbSize, qor::sizes::kShRgInfo, sizeof(SHRGINFO)) || !IsWindow(info->hwndClient)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const POINT down = DownPoint(*info);
  const int tolerance = qor::controls::ScaledPixels(5);
  // With the pen up already, either a quick tap's pen-up is on its way to this thread (the
  // device's pen state changes before the message arrives) or no pen is involved (the action
  // key): a short wait tells them apart.
  const bool penDown = (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
  const DWORD hold = !penDown ? kPenUpInFlightMs : (info->dwFlags & SHRG_LONGDELAY) ? kLongHoldMs : kHoldMs;
  const DWORD start = GetTickCount();
  HWND hadCapture = GetCapture();
  SetCapture(info->hwndClient);
  DWORD answer = GN_CONTEXTMENU;
  std::vector<MSG> setAside;
  for (bool watching = true; watching;) {
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed >= hold) break;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, hold - elapsed, QS_ALLINPUT);
    MSG msg;
    while (watching && PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (msg.message == WM_MOUSEMOVE) {
        POINT p = ScreenPointOf(msg);
        if (std::abs(p.x - down.x) > tolerance || std::abs(p.y - down.y) > tolerance) {
          answer = 0;  // a drag: the move stays for the window
          watching = false;
        } else {
          PeekMessageW(&msg, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE);
        }
      } else if (!penDown && FromTheHeldKey(msg)) {
        PeekMessageW(&msg, nullptr, msg.message, msg.message, PM_REMOVE);
        setAside.push_back(msg);
      } else if ((msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) ||
                 (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) || msg.message == WM_QUIT) {
        answer = 0;  // lifted, or other input: a plain tap, left for the window
        watching = false;
      } else {
        PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
        DispatchMessageW(&msg);
      }
    }
  }
  // A press that was no hold types as usual; a hold's character goes with the gesture.
  if (answer == 0)
    for (const MSG& m : setAside) PostMessageW(m.hwnd, m.message, m.wParam, m.lParam);
  if (GetCapture() == info->hwndClient) {
    if (hadCapture)
      SetCapture(hadCapture);
    else
      ReleaseCapture();
  }
  return answer;
}
