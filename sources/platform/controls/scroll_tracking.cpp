/*
 * Runs a modal tracking loop for one pen press on a scroll bar, driven entirely by the callbacks
 * in ScrollTracking. The press is hit-tested against a layout built from the model at its current
 * position. Arrows and page areas send their SB_ code at once and then repeat on a timer. The
 * thumb instead follows the pen, reporting each changed track position. Every step re-reads the
 * model through t.model(), because the notified window may change it, and lays the bar out again
 * before hit-testing. Once the capture is taken, the loop pumps other messages and finishes by
 * sending SB_ENDSCROLL and repainting with nothing pressed.
 */
#include "scroll_tracking.h"

#include <win/window.h>

#include <algorithm>
#include <chrono>

namespace qor::controls {
namespace {

using Clock = std::chrono::steady_clock;
// A held arrow or page area first repeats 400 ms after the press, then every 100 ms after that.
constexpr auto kFirstRepeat = std::chrono::milliseconds(400);
constexpr auto kRepeat = std::chrono::milliseconds(100);

// The thumb and None map to SB_ENDSCROLL, but TrackScrollBar only asks this for the four arrow and
// page parts.
WORD CodeOf(ScrollPart part) {
  switch (part) {
    case ScrollPart::LineUp: return SB_LINEUP;
    case ScrollPart::LineDown: return SB_LINEDOWN;
    case ScrollPart::PageUp: return SB_PAGEUP;
    case ScrollPart::PageDown: return SB_PAGEDOWN;
    default: return SB_ENDSCROLL;
  }
}

// The pen's coordinate along the bar: y for a vertical bar, x for a horizontal one.
int Along(POINT p, bool vertical) { return vertical ? p.y : p.x; }

}  // namespace

void TrackScrollBar(const ScrollTracking& t, POINT start) {
  const ScrollModel initial = t.model();
  const ScrollLayout layout = LayOut(t.bar, t.vertical, initial, initial.pos);
  const ScrollPart part = HitPart(layout, start);
  if (part == ScrollPart::None) return;
  // Pressing a disabled arrow does nothing: no capture is taken and no notification is sent.
  if (part == ScrollPart::LineUp && (initial.disabledArrows & ESB_DISABLE_LTUP)) return;
  if (part == ScrollPart::LineDown && (initial.disabledArrows & ESB_DISABLE_RTDN)) return;
  if (!initial.Scrollable()) return;
  const UINT message = t.vertical ? WM_VSCROLL : WM_HSCROLL;
  // The code goes in the low word of wParam and pos, cut to 16 bits, in the high word; lParam
  // carries t.control.
  auto send = [&](WORD code, int pos) {
    SendMessageW(t.notify, message, MAKEWPARAM(code, static_cast<WORD>(pos)), t.control);
  };

  SetCapture(t.window);
  // The pen's offset from the thumb's leading edge, kept so the thumb does not jump to the pen.
  // For example, with the thumb top at 40 and the pen at 55, grab is 15; a later pen at 80 asks
  // for an edge at 65.
  const int grab = Along(start, t.vertical) - (t.vertical ? layout.thumb.top : layout.thumb.left);
  int trackPos = initial.pos;
  POINT pen = start;
  Clock::time_point nextRepeat = Clock::now() + kFirstRepeat;
  if (part == ScrollPart::Thumb) {
    t.setTrackPos(trackPos);
    t.paint(ScrollPart::Thumb, trackPos);
  } else {
    // The first step happens on the press itself, and the paint uses the model as the window left
    // it after handling the message.
    send(CodeOf(part), 0);
    t.paint(part, t.model().pos);
  }

  for (;;) {
    // If something else takes the capture, tracking ends.
    if (GetCapture() != t.window) break;
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // WM_QUIT is posted again so the caller's own loop sees it too.
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      // Only moves and the lift on this window drive the tracking; everything else, including pen
      // messages for other windows, is dispatched as usual.
      const bool pen_message = msg.hwnd == t.window && (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP);
      if (!pen_message) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        continue;
      }
      // The coordinates are read as signed shorts, so a pen left of or above the window gives
      // negative values.
      pen = POINT{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
      const ScrollModel now = t.model();
      if (part == ScrollPart::Thumb) {
        // The layout is built at trackPos, because that is where the thumb is drawn while
        // dragging.
        const ScrollLayout at = LayOut(t.bar, t.vertical, now, trackPos);
        const int moved = PosForThumbEdge(at, now, Along(pen, t.vertical) - grab);
        // Only a change of position is notified, so small moves within one position send nothing.
        if (moved != trackPos) {
          trackPos = moved;
          t.setTrackPos(trackPos);
          send(SB_THUMBTRACK, trackPos);
          t.paint(ScrollPart::Thumb, trackPos);
        }
        if (msg.message == WM_LBUTTONUP) {
          send(SB_THUMBPOSITION, trackPos);
          break;
        }
      } else {
        // The part looks pressed only while the pen is over it; sliding off un-presses it, but it
        // stays the part being tracked.
        const bool over = HitPart(LayOut(t.bar, t.vertical, now, now.pos), pen) == part;
        t.paint(over ? part : ScrollPart::None, now.pos);
        if (msg.message == WM_LBUTTONUP) break;
      }
      continue;
    }
    // With nothing queued, thumb tracking waits for the next message with no timeout, while arrows
    // and page areas wait only until the next repeat is due.
    DWORD wait = INFINITE;
    if (part != ScrollPart::Thumb) {
      const Clock::time_point tick = Clock::now();
      if (tick >= nextRepeat) {
        // Held: again, as long as the pen is still on that part (a page area shrinks away
        // from under the pen as the thumb comes to it).
        const ScrollModel now = t.model();
        if (HitPart(LayOut(t.bar, t.vertical, now, now.pos), pen) == part) {
          send(CodeOf(part), 0);
          const ScrollModel after = t.model();
          // Checked again after the send, because the page area may have moved out from under the
          // pen.
          const bool still = HitPart(LayOut(t.bar, t.vertical, after, after.pos), pen) == part;
          t.paint(still ? part : ScrollPart::None, after.pos);
        }
        // The next repeat is timed from this tick, whether or not a step was sent.
        nextRepeat = tick + kRepeat;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(nextRepeat - Clock::now()).count();
      // The duration_cast rounds down, so 1 ms is added to avoid waking just before the deadline;
      // for example, 37.6 ms left gives a wait of 38. A deadline already past waits 1 ms.
      wait = static_cast<DWORD>(std::max<long long>(0, left) + 1);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, QS_ALLINPUT);
  }
  // The capture is released only if this window still holds it.
  if (GetCapture() == t.window) ReleaseCapture();
  send(SB_ENDSCROLL, 0);
  t.paint(ScrollPart::None, t.model().pos);
}

}  // namespace qor::controls
