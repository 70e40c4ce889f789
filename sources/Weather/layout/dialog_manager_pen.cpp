// Pen input of the dialog manager: the hit test, the tracking loop with hold, drag and release,
// and the click and activation that follow.
#include "dialog_manager.h"
#include "screen_facts.h"
#include "window_services.h"

#include <cstdlib>

namespace XmlLayouts {

namespace {

// Turns a pen press on the window into a selection, a click and an activation of the top dialog's
// entry. OnPenDown hit-tests and then, unless flag is set, runs TrackPen, a loop that holds the
// window's capture, dispatches other messages and feeds DIALOG_EVENT_PEN_DRAG to the dialog until
// the pen is released, held, dragged away or timed out. Its verdict lands in m_track. A tap
// released in place activates at once, while a held press keeps the capture with m_clickPending
// set so that OnPenUp activates on release. A release followed quickly by a new press is queued in
// m_secondTapTime, so the next OnPenDown can treat that press as no hit.
constexpr DWORD kHoldMs = 400;
// The hold time and the deadline are both stretched by time spent in dispatched messages, and the
// hold also by tap-phase drag handlers, so a slow paint is not read as a hold.
constexpr DWORD kTapDeadlineMs = 400;
// Once the pen has left the tap area, the loop waits up to ten seconds between pen messages.
constexpr DWORD kDragDeadlineMs = 10000;
// How long a tap's release waits for a following press to be queued; a release that ends a drag
// only checks what is already queued.
constexpr DWORD kReleaseWaitMs = 25;
constexpr DWORD kSecondTapMs = 249;

bool IsPenMessage(UINT message) {
  return message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP;
}

POINT PointOf(LPARAM lParam) {
  return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

}  // namespace

void CDialogManager::OnPenDown(int x, int y, int flag) {
  const CRefPtr<CDialogManager> keep(this);
  const CRefPtr<CDialogContent> top = m_stack.Top();
  if (!top) return;
  IWindowServices& services = WindowServices();
  const DWORD downTime = services.MessageTime();
  m_clickPending = false;
  BOOL handled = FALSE;
  bool hit = top->HitTest(x, y, &handled);
  if (m_secondTapQueued) {
    m_secondTapQueued = false;
    // The difference is taken as signed, so a tick count that wrapped still gives a small span:
    // downTime 100 after m_secondTapTime 0xFFFFFF9C gives 200, under 249, and the press counts as
    // no hit.
    const LONG sinceSecondTap = static_cast<LONG>(downTime - m_secondTapTime);
    if (sinceSecondTap >= 0 && sinceSecondTap < static_cast<LONG>(kSecondTapMs)) hit = false;
  }
  // A press off every entry of a pop-up dismisses it, and the press goes no further.
  if (!hit && IsPopupOver()) {
    CloseDialog(FALSE);
    return;
  }
  const POINT down{x, y};
  bool released = false;
  // A nonzero flag skips tracking, so the click below is made as still pressed and activation
  // waits for OnPenUp.
  if (!flag) {
    m_track = {};
    TrackPen(*top, down, downTime);
    if (m_track.quit) return;
    released = m_track.released;
    // A drag that scrolled instead of tapping chose nothing: the entry under the pen-down is not
    // left selected (it would stay highlighted where the pen went down).
    if (m_track.cancelClick) {
      if (hit) top->ClearSelection();
      hit = false;
    }
  }
  if (hit) {
    BOOL taken = FALSE;
    // The last argument tells the click whether the pen is already up (0) or still down (1).
    top->Click(&down, &taken, released ? 0 : 1);
    if (taken) {
      if (released) {
        // Activation checks the point where the pen came up against the selected entry, so a
        // release that slid off it chooses nothing.
        ActivateAfterRelease(*top, released ? m_track.last : down);
      } else if (m_window) {
        // The capture makes OnPenUp arrive here, and it finishes the activation.
        services.SetCapture(m_window);
        m_clickPending = true;
      }
    }
  }
  Invalidate(FALSE);
}

void CDialogManager::OnPenUp(int x, int y) {
  const CRefPtr<CDialogManager> keep(this);
  IWindowServices& services = WindowServices();
  if (m_window && services.GetCapture() == m_window) services.ReleaseCapture();
  // Only a press whose click was taken while the pen stayed down is activated here.
  if (!m_clickPending) return;
  m_clickPending = false;
  if (const CRefPtr<CDialogContent> top = m_stack.Top()) ActivateAfterRelease(*top, POINT{x, y});
  Invalidate(FALSE);
}

void CDialogManager::ActivateAfterRelease(CDialogContent& content, POINT point) {
  const int selected = content.GetSelected();
  if (selected < 0) return;
  RECT rect;
  if (!content.GetEntryRect(selected, 1, 0, rect)) return;
  const POINT origin = content.GetOrigin(), scroll = content.GetScrollPos();
  // The window point becomes a content point as in HitTest: (50,120) with origin (0,20) and scroll
  // (0,300) gives (50,400).
  const POINT inContent{point.x - origin.x + scroll.x, point.y - origin.y + scroll.y};
  if (PtInRect(&rect, inContent)) content.ActivateSelected(&inContent);
}

void CDialogManager::TrackPen(CDialogContent& content, POINT down, DWORD downTime) {
  IWindowServices& services = WindowServices();
  auto& result = m_track;
  result.last = down;
  if (!m_window) return;
  const qor::layout::ScreenFacts screen = qor::layout::GetScreenFacts();
  // The tap area is 10 pixels at 96 dpi, scaled and rounded: 192 dpi gives (1920+48)/96 = 20.
  const int thresholdX = (screen.dpiX * 10 + 48) / 96;
  const int thresholdY = (screen.dpiY * 10 + 48) / 96;
  services.SetCapture(m_window);
  DWORD holdTime = kHoldMs;
  DWORD deadline = downTime + kTapDeadlineMs;
  bool tapPhase = true;
  bool sentDrag = false;
  POINT previous = down;
  DWORD previousTime = downTime;
  long long velocityX = 0, velocityY = 0;
  for (;;) {
    // The loop ends when capture is lost, the deadline passes or no message arrives in time.
    if (services.GetCapture() != m_window) break;
    const DWORD now = services.Now();
    if (static_cast<LONG>(deadline - now) <= 0) break;
    // Paints and timers are handled while the pen stands still, not only when it moves again:
    // what follows the pen (a globe turning, a list scrolling) is drawn as it goes.
    if (!services.WaitForMessage(deadline - now)) break;
    MSG message;
    if (!services.PeekInput(message, true)) continue;
    // WM_QUIT is posted again so the outer message loop still sees it; m_track.quit makes
    // OnPenDown return without clicking.
    if (message.message == WM_QUIT) {
      services.ReleaseCapture();
      services.PostQuit(static_cast<int>(message.wParam));
      result.quit = true;
      return;
    }
    // Other messages are dispatched, and their time is added to the deadline and, during a tap, to
    // the hold time.
    if (!IsPenMessage(message.message)) {
      const DWORD before = services.Now();
      services.Dispatch(message);
      const DWORD spent = services.Now() - before;
      if (tapPhase) holdTime += spent;
      deadline += spent;
      continue;
    }
    if (message.message == WM_MOUSEMOVE) {
      MSG next;
      // Only the latest position matters: a move with another pen message queued behind it is
      // dropped.
      if (services.FindInput(next, WM_MOUSEMOVE, WM_LBUTTONUP)) continue;  // a later point follows
    }
    const POINT point = PointOf(message.lParam);
    // Velocity is smoothed over 128 ms: dt is clamped to 0..128 and the old value keeps a weight
    // of (128 - dt)/128. A 16 px step after 128 ms gives 16000/128 = 125; the same step after 64
    // ms gives 125 plus half the old value.
    long long dt = static_cast<LONG>(message.time - previousTime);
    if (dt < 0) dt = 0;
    if (dt > 128) dt = 128;
    velocityX = ((point.x - previous.x) * 1000LL + (128 - dt) * velocityX) / 128;
    velocityY = ((point.y - previous.y) * 1000LL + (128 - dt) * velocityY) / 128;
    const bool up = message.message == WM_LBUTTONUP;
    result.last = point;
    if (tapPhase) {
      // Inside the tap area, a press that outlasts holdTime ends tracking unreleased and a release
      // ends it as a tap; leaving the area makes tracking a drag for good.
      const bool inside = std::abs(point.x - down.x) <= thresholdX && std::abs(point.y - down.y) <= thresholdY;
      if (inside) {
        if (static_cast<LONG>(message.time - downTime) >= static_cast<LONG>(holdTime)) break;  // held: the click stands
        if (up) {
          result.released = true;
          MSG next;
          if (services.WaitForInput(kReleaseWaitMs) && services.FindInput(next, WM_LBUTTONDOWN, WM_LBUTTONDOWN)) {
            m_secondTapTime = next.time;
            m_secondTapQueued = true;
          }
          break;
        }
      } else {
        tapPhase = false;
      }
    }
    // Every pen message that did not end tracking, small moves inside the tap area and the release
    // that ends a drag included, reaches the dialog as a drag event.
    DIALOG_DRAG drag;
    drag.down = down;
    drag.previous = previous;
    drag.current = point;
    drag.velocityX = static_cast<int>(velocityX);
    drag.velocityY = static_cast<int>(velocityY);
    drag.released = up;
    const DWORD before = services.Now();
    const bool handled = content.SendEvent(DIALOG_EVENT_PEN_DRAG, 0, &drag);
    sentDrag = true;
    // During a tap the handler's time extends the hold; once dragging, a handled drag means the
    // press scrolled rather than tapped.
    if (tapPhase) {
      holdTime += services.Now() - before;
    } else if (handled) {
      result.cancelClick = true;
    }
    if (drag.cancelClick) result.cancelClick = true;
    if (up) {
      result.released = true;
      MSG next;
      if (services.FindInput(next, WM_LBUTTONDOWN, WM_LBUTTONDOWN)) {
        m_secondTapTime = next.time;
        m_secondTapQueued = true;
      }
      break;
    }
    previous = point;
    previousTime = message.time;
    // Each pen message restarts the deadline, 400 ms in a tap or 10 s in a drag; a tap with no
    // message for 400 ms ends unreleased, like a hold.
    deadline = services.Now() + (tapPhase ? kTapDeadlineMs : kDragDeadlineMs);
  }
  // DRAG_END is sent only to a dialog that got at least one drag event.
  if (sentDrag) content.SendEvent(DIALOG_EVENT_PEN_DRAG_END, 0, nullptr);
  if (services.GetCapture() == m_window) services.ReleaseCapture();
}

}  // namespace XmlLayouts
