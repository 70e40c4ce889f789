// The selection highlight and vertical pen scrolling of a content: drags, the animation back
// into bounds and the fling with its overshoot.
#include "dialog_content.h"
#include "bitmap_buffer.h"
#include "window_services.h"

#include <algorithm>

namespace XmlLayouts {

void CDialogContent::PaintSelection(DIALOG_PAINT& paint, int index) {
  RECT rect;
  void* image = nullptr;
  if (!GetEntryRect(index, paint.mode, 0, rect, &image) || IsRectEmpty(&rect)) return;
  OffsetRect(&rect, m_origin.x - m_scroll.x, m_origin.y - m_scroll.y);
  RECT visible;
  if (!IntersectRect(&visible, &rect, &paint.clip)) return;
  CBitmapBuffer target;
  if (!AttachPaintTarget(target, paint.dc)) return;
  const int w = visible.right - visible.left, h = visible.bottom - visible.top;
  const CBitmapBuffer* shape = static_cast<const CBitmapBuffer*>(image);
  if (shape && shape->GetBpp() <= 8) {
    CBitmapBuffer::FillMasked(target, visible.left, visible.top, w, h, 0xFFFFFF,
                              visible.left - rect.left, visible.top - rect.top, *shape, 100);
  } else if (shape && shape->GetBpp() == 16) {
    // a picture without a mask: its non-black pixels take the highlight
    for (int y = 0; y < h; ++y) {
      const WORD* source = shape->Row16(visible.top - rect.top + y);
      for (int x = 0; x < w; ++x) {
        if (source[visible.left - rect.left + x] != 0)
          CBitmapBuffer::FillRect(target, visible.left + x, visible.top + y, 1, 1, 0xFFFFFF, 100);
      }
    }
  } else {
    CBitmapBuffer::FillRect(target, visible.left, visible.top, w, h, 0xFFFFFF, 100);
  }
}

bool CDialogContent::ScrollsVertically() const {
  if (!m_layout) return false;
  const int mode = m_layout->m_scrollY;
  if (mode == 2) return m_bounds.bottom - m_bounds.top > m_window.cy;
  return mode != 0;
}

bool CDialogContent::OnDrag(const DIALOG_DRAG& drag) {
  if (IsTransitionPending() || m_window.cx <= 0 || m_window.cy <= 0 || !ScrollsVertically()) return false;
  const int top = m_bounds.top;
  const int bottom = std::max<int>(top, m_bounds.bottom - m_window.cy);
  if (!drag.released) {
    const int stepX = drag.current.x - drag.previous.x, stepY = drag.current.y - drag.previous.y;
    if (std::abs(stepX) >= std::abs(stepY)) return false;
    m_scroll.y += drag.previous.y - drag.current.y;
    RepaintNow();
    return true;
  }
  if (m_scroll.y < top || m_scroll.y > bottom) {
    const int target = m_scroll.y < top ? top : bottom;
    // an animation to a target over 400 ms: the deceleration that stops it exactly there
    const int distance = target - m_scroll.y;
    const int velocity = -distance * 2000 / 400;
    const int deceleration = std::abs(velocity) * 100 / 400;
    Fling(velocity, deceleration == 0 ? 1 : deceleration, top, bottom, false);
    return true;
  }
  Fling(drag.velocityY, 20, top, bottom, true);
  return true;
}

void CDialogContent::OnDragEnd() {
  if (!ScrollsVertically()) return;
  const int top = m_bounds.top;
  const int bottom = std::max<int>(top, m_bounds.bottom - m_window.cy);
  const int clamped = std::clamp<int>(m_scroll.y, top, bottom);
  if (clamped != m_scroll.y) {
    m_scroll.y = clamped;
    RepaintNow();
  }
}

// Uniform deceleration: position = start - (2v + dv) * t / 2000 with dv = t * deceleration /
// 100 signed against v, t in ms counted from 40. Ends when the speed is spent, when a pen-down
// waits, or at a bound; with overshoot, speed left at a bound carries the content past it by
// at most three quarters of the window, and it comes back in twice the time that took.
void CDialogContent::Fling(int velocity, int deceleration, int top, int bottom, bool overshoot) {
  IWindowServices& services = WindowServices();
  const int start = m_scroll.y;
  const DWORD begin = services.Now();
  const int direction = velocity > 0 ? 1 : -1;
  int speed = std::abs(velocity);
  if (speed == 0) return;
  long long t = 40;
  int remaining = 0;
  for (;;) {
    long long dv = t * deceleration / 100;
    if (dv >= speed) dv = speed;
    const long long travelled = (2LL * speed - dv) * t / 2000;
    int position = start - direction * static_cast<int>(travelled);
    bool atBound = false;
    if (position < top) position = top, atBound = true;
    if (position > bottom) position = bottom, atBound = true;
    m_scroll.y = position;
    RepaintNow();
    MSG queued;
    if (services.PeekInput(queued, false) && queued.message == WM_LBUTTONDOWN) return;
    if (atBound) {
      remaining = static_cast<int>(speed - dv);
      break;
    }
    if (dv >= speed) return;
    const DWORD now = services.Now();
    t = std::max<long long>(t + 1, static_cast<long long>(now - begin) + 40);
  }
  if (!overshoot || remaining <= 0 || m_window.cy <= 0) return;
  // past the bound with deceleration 500, at most 3/4 of the window
  const int bound = m_scroll.y;
  const int limit = m_window.cy * 3 / 4;
  const DWORD overBegin = services.Now();
  long long t2 = 40;
  int reached = bound;
  for (;;) {
    long long dv = t2 * 500 / 100;
    if (dv >= remaining) dv = remaining;
    const long long travelled = std::min<long long>((2LL * remaining - dv) * t2 / 2000, limit);
    reached = bound - direction * static_cast<int>(travelled);
    m_scroll.y = reached;
    RepaintNow();
    if (dv >= remaining || travelled >= limit) break;
    const DWORD now = services.Now();
    t2 = std::max<long long>(t2 + 1, static_cast<long long>(now - overBegin) + 40);
  }
  const DWORD took = std::max<DWORD>(services.Now() - overBegin, 40);
  const int distance = bound - reached;
  const int duration = static_cast<int>(2 * took);
  const int back = -distance * 2000 / duration;
  const int backDeceleration = std::max(1, std::abs(back) * 100 / duration);
  Fling(back, backDeceleration, std::min(top, reached), std::max(bottom, reached), false);
  m_scroll.y = std::clamp<int>(m_scroll.y, top, bottom);
  RepaintNow();
}

}  // namespace XmlLayouts
