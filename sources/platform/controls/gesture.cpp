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
// How long past the hold's time a lift that the pen state shows is waited for: a bound for a
// screen that never sends it, far beyond any delay of a loaded device.
constexpr DWORD kLiftInFlightMs = 5000;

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
  const bool penDown = (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0;
  const DWORD holdMs = (info->dwFlags & SHRG_LONGDELAY) ? kLongHoldMs : kHoldMs;
  // A press from the screen carries the time the pen went down, and what follows it (a lift, a
  // move) the time it happened: whether the pen stayed down for the hold is told by those times,
  // not by when the messages arrive, which on a loaded device can be long after. With the pen up
  // already its lift is on its way to this thread (the device's pen state changes before the
  // message arrives), and is waited for.
  const bool timed = GetMessagePos() != 0;
  const DWORD pressedAt = static_cast<DWORD>(GetMessageTime());
  // Without that (a press posted by a program, or the action key) the pen state and a short wait
  // tell a quick tap whose lift is in flight from no pen at all.
  const DWORD hold = timed ? holdMs : !penDown ? kPenUpInFlightMs : holdMs;
  const DWORD start = timed ? pressedAt : GetTickCount();
  HWND hadCapture = GetCapture();
  SetCapture(info->hwndClient);
  DWORD answer = GN_CONTEXTMENU;
  std::vector<MSG> setAside;
  for (bool watching = true; watching;) {
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed >= hold) {
      // The hold's time has passed with no lift or move seen. A pen still down held; a lifted pen's
      // message has yet to come and tells by its time, waited for a while longer at most.
      if (!timed || (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0 || elapsed >= hold + kLiftInFlightMs) break;
    }
    const DWORD wait = elapsed < hold ? hold - elapsed : hold + kLiftInFlightMs - elapsed;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, QS_ALLINPUT);
    MSG msg;
    while (watching && PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      // The pen's own lift or move from the screen, stamped after the hold's time, came after a
      // completed hold: it stays for the menu.
      const bool fromThePen = (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) && (msg.pt.x != 0 || msg.pt.y != 0);
      const bool afterTheHold = timed && fromThePen && msg.time - pressedAt >= hold;
      if (msg.message == WM_MOUSEMOVE) {
        POINT p = ScreenPointOf(msg);
        if (std::abs(p.x - down.x) > tolerance || std::abs(p.y - down.y) > tolerance) {
          if (!afterTheHold) answer = 0;  // a drag: the move stays for the window
          watching = false;
        } else {
          PeekMessageW(&msg, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE);
        }
      } else if (!penDown && FromTheHeldKey(msg)) {
        PeekMessageW(&msg, nullptr, msg.message, msg.message, PM_REMOVE);
        setAside.push_back(msg);
      } else if ((msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) ||
                 (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) || msg.message == WM_QUIT) {
        if (!afterTheHold) answer = 0;  // lifted, or other input: a plain tap, left for the window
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
