// The selection highlight and vertical pen scrolling of a content: drags, the animation back
// into bounds and the fling with its overshoot.
#include "dialog_content.h"
#include "bitmap_buffer.h"
#include "window_services.h"

#include <algorithm>
#include <limits>

namespace XmlLayouts {

// The highlight is a white wash at 100 of 255 over the selected entry, which keeps the ground
// showing through. An entry whose layout names its own "SelectionColor" (a COLORREF) and
// "SelectionOpacity" (0-255) is highlighted in those instead: a pop-up menu's entries take the
// accent, solid, as the platform's menus do, since white text on the wash over the menu's blue
// reads at only about 4:1.
void CDialogContent::PaintSelection(DIALOG_PAINT& paint, int index) {
  RECT rect;
  void* image = nullptr;
  if (!GetEntryRect(index, paint.mode, 0, rect, &image) || IsRectEmpty(&rect)) return;
  int colour = 0xFFFFFF, opacity = 100;
  if (index >= 0 && index < GetPluginCount()) {
    GetDataBagInt(m_entries[index]->bag, u"SelectionColor", colour);
    GetDataBagInt(m_entries[index]->bag, u"SelectionOpacity", opacity);
  }
  const COLORREF wash = static_cast<COLORREF>(colour) & 0xFFFFFF;
  const int alpha = std::clamp(opacity, 0, 255);
  OffsetRect(&rect, m_origin.x - m_scroll.x, m_origin.y - m_scroll.y);
  RECT visible;
  if (!IntersectRect(&visible, &rect, &paint.clip)) return;
  CBitmapBuffer target;
  if (!AttachPaintTarget(target, paint.dc)) return;
  const int w = visible.right - visible.left, h = visible.bottom - visible.top;
  const CBitmapBuffer* shape = static_cast<const CBitmapBuffer*>(image);
  if (shape && shape->GetBpp() <= 8) {
    CBitmapBuffer::FillMasked(target, visible.left, visible.top, w, h, wash,
                              visible.left - rect.left, visible.top - rect.top, *shape, alpha);
  } else if (shape && shape->GetBpp() == 16) {
    // a picture without a mask: its non-black pixels take the highlight
    for (int y = 0; y < h; ++y) {
      const WORD* source = shape->Row16(visible.top - rect.top + y);
      for (int x = 0; x < w; ++x) {
        if (source[visible.left - rect.left + x] != 0)
          CBitmapBuffer::FillRect(target, visible.left + x, visible.top + y, 1, 1, wash, alpha);
      }
    }
  } else {
    CBitmapBuffer::FillRect(target, visible.left, visible.top, w, h, wash, alpha);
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
    AnimateTo(m_scroll.y < top ? top : bottom, 400);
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

// Uniform deceleration on the real clock: position = start - (2v + dv) * t / 2000 with
// dv = t * deceleration / 100 signed against v, t the milliseconds since the glide began,
// counted from 40. A frame is drawn as soon as the clock has moved on from the last one; between
// frames the thread waits for input, so messages sent to it are handled and a pen-down, even
// behind other queued messages, ends the glide at once. `limit` bounds the distance travelled.
CDialogContent::GLIDE CDialogContent::Glide(int velocity, int deceleration, int low, int high, int limit) {
  IWindowServices& services = WindowServices();
  GLIDE result;
  const int start = m_scroll.y;
  const int direction = velocity > 0 ? 1 : -1;
  const long long speed = std::abs(static_cast<long long>(velocity));
  const DWORD begin = services.Now();
  if (speed == 0 || deceleration <= 0) return result;
  DWORD drawnAt = begin;
  bool first = true;
  for (;;) {
    const DWORD now = services.Now();
    if (!first && now == drawnAt) {
      services.WaitForInput(1);  // the clock has not moved: nothing new to draw yet
    } else {
      first = false;
      drawnAt = now;
      const long long t = static_cast<long long>(now - begin) + 40;
      const long long dv = std::min(speed, t * deceleration / 100);
      const long long travelled = std::min<long long>((2 * speed - dv) * t / 2000, limit);
      int position = start - direction * static_cast<int>(travelled);
      bool atBound = false;
      if (position < low) position = low, atBound = true;
      if (position > high) position = high, atBound = true;
      if (position != m_scroll.y) {
        m_scroll.y = position;
        RepaintNow();
      }
      result.took = services.Now() - begin;
      if (atBound) {
        result.end = GLIDE::AT_BOUND;
        result.remaining = static_cast<int>(speed - dv);
        return result;
      }
      if (dv >= speed || travelled >= limit) return result;
    }
    MSG tap;
    if (services.FindInput(tap, WM_LBUTTONDOWN, WM_LBUTTONDOWN)) {
      result.end = GLIDE::TAPPED;
      return result;
    }
  }
}

// An animation to a target over `duration` ms: a glide whose deceleration stops it there, and
// unless a tap stopped it on the way it ends exactly on the target.
void CDialogContent::AnimateTo(int target, int duration) {
  const int distance = target - m_scroll.y;
  if (distance == 0 || duration <= 0) return;
  const int velocity = -distance * 2000 / duration;
  const int deceleration = std::max(1, std::abs(velocity) * 100 / duration);
  const GLIDE glide = Glide(velocity, deceleration, std::min<int>(target, m_scroll.y), std::max<int>(target, m_scroll.y),
                            std::numeric_limits<int>::max());
  if (glide.end == GLIDE::TAPPED || m_scroll.y == target) return;
  m_scroll.y = target;
  RepaintNow();
}

// A fling from the pen's release. With overshoot, speed left at a bound carries the content past
// it with deceleration 500 by at most three quarters of the window, and it comes back in twice
// the time that took.
void CDialogContent::Fling(int velocity, int deceleration, int top, int bottom, bool overshoot) {
  const int direction = velocity > 0 ? 1 : -1;
  const GLIDE fling = Glide(velocity, deceleration, top, bottom, std::numeric_limits<int>::max());
  if (fling.end != GLIDE::AT_BOUND || !overshoot || fling.remaining <= 0 || m_window.cy <= 0) return;
  const int bound = m_scroll.y;
  const GLIDE past = Glide(direction * fling.remaining, 500, std::numeric_limits<int>::min(),
                           std::numeric_limits<int>::max(), m_window.cy * 3 / 4);
  if (past.end != GLIDE::TAPPED) AnimateTo(bound, static_cast<int>(2 * std::max<DWORD>(past.took, 40)));
  const int clamped = std::clamp<int>(m_scroll.y, top, bottom);
  if (clamped != m_scroll.y) {
    m_scroll.y = clamped;
    RepaintNow();
  }
}

}  // namespace XmlLayouts
