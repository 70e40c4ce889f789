/*
 * Keeps range, page and position consistent and turns them into rectangles along a bar. LayOut
 * splits the bar into two arrow squares and a track holding the thumb between two page areas.
 * HitPart and PosForThumbEdge read that layout back, so a tracking caller can map the pen onto
 * parts and positions. PaintScrollBar draws from a fresh layout each time.
 */
#include "scroll_model.h"

#include "control_look.h"

#include <algorithm>

namespace qor::controls {

// The last position at which a whole page fits: min 0, max 99 and page 10 give 99 - 9 = 90. Page 0
// gives max, and the result is never below min.
int ScrollModel::MaxPos() const {
  int span = page > 0 ? static_cast<int>(std::min<UINT>(page, 0x7FFFFFFF)) - 1 : 0;
  return std::max(min, max - span);
}

// Page 0 counts as scrollable whenever max exceeds min. Otherwise the page must fit in max - min,
// so 0..9 with page 10 cannot scroll.
bool ScrollModel::Scrollable() const {
  if (max <= min) return false;
  return page == 0 || static_cast<long long>(page) <= static_cast<long long>(max) - min;
}

// Range first, then page, then position, so the page and both positions are clamped against the
// new range. nMin 10 with nMax 4 gives 10..10, and the page is cut to the range's length, worked
// out in 64 bits.
int ScrollModel::Apply(const SCROLLINFO& info) {
  if (info.fMask & SIF_RANGE) {
    min = info.nMin;
    max = std::max(info.nMin, info.nMax);
  }
  if (info.fMask & SIF_PAGE) page = info.nPage;
  long long range = static_cast<long long>(max) - min + 1;
  if (static_cast<long long>(page) > range) page = static_cast<UINT>(range);
  if (info.fMask & SIF_POS) pos = info.nPos;
  pos = std::clamp(pos, min, MaxPos());
  trackPos = std::clamp(trackPos, min, MaxPos());
  return pos;
}

// Writes only the fields that fMask asks for.
void ScrollModel::Fill(SCROLLINFO* info) const {
  if (info->fMask & SIF_RANGE) {
    info->nMin = min;
    info->nMax = max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = page;
  if (info->fMask & SIF_POS) info->nPos = pos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = trackPos;
}

namespace {

// Along the bar: `a` the start coordinate, `b` the end; across: the bar's own.
RECT Span(const RECT& bar, bool vertical, int a, int b) {
  return vertical ? RECT{bar.left, a, bar.right, b} : RECT{a, bar.top, b, bar.bottom};
}

int Start(const RECT& r, bool vertical) { return vertical ? r.top : r.left; }
int End(const RECT& r, bool vertical) { return vertical ? r.bottom : r.right; }

bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

ScrollLayout LayOut(const RECT& bar, bool vertical, const ScrollModel& model, int shownPos) {
  ScrollLayout l;
  l.vertical = vertical;
  const int start = Start(bar, vertical), end = End(bar, vertical);
  const int length = end - start;
  const int thickness = vertical ? bar.right - bar.left : bar.bottom - bar.top;
  // Arrows are squares of the bar's thickness, but on a bar shorter than two of them each arrow
  // takes half its length.
  const int arrow = std::max(0, std::min(thickness, length / 2));
  l.up = Span(bar, vertical, start, start + arrow);
  l.down = Span(bar, vertical, end - arrow, end);
  const int trackStart = start + arrow, trackEnd = end - arrow, track = trackEnd - trackStart;
  const bool hasThumb = model.Scrollable() && model.disabledArrows != ESB_DISABLE_BOTH && track > ScaledPixels(6);
  // No thumb: the whole track is page-up area, and the thumb is an empty rectangle that neither
  // hits nor paints.
  if (!hasThumb) {
    l.pageUp = Span(bar, vertical, trackStart, trackEnd);
    l.pageDown = Span(bar, vertical, trackEnd, trackEnd);
    l.thumb = Span(bar, vertical, trackStart, trackStart);
    l.thumb = RECT{l.thumb.left, l.thumb.top, l.thumb.left, l.thumb.top};
    return l;
  }
  const long long range = static_cast<long long>(model.max) - model.min + 1;
  // Thumb length follows page over range: track 100, page 10 and range 100 give 10. Page 0 gives
  // the bar's thickness, and the length is at least 8 scaled pixels unless the track is shorter.
  int thumb = model.page ? static_cast<int>(track * static_cast<long long>(model.page) / range) : thickness;
  thumb = std::clamp(thumb, std::min(track, ScaledPixels(8)), track);
  const int travel = track - thumb, positions = model.MaxPos() - model.min;
  const int clamped = std::clamp(shownPos, model.min, model.MaxPos());
  // Travel 90, 90 positions and position 45 give offset 45; with no positions the thumb stays at
  // the track's start.
  const int offset = positions > 0 ? static_cast<int>(static_cast<long long>(travel) * (clamped - model.min) / positions) : 0;
  l.pageUp = Span(bar, vertical, trackStart, trackStart + offset);
  l.thumb = Span(bar, vertical, trackStart + offset, trackStart + offset + thumb);
  l.pageDown = Span(bar, vertical, trackStart + offset + thumb, trackEnd);
  return l;
}

ScrollPart HitPart(const ScrollLayout& l, POINT p) {
  if (Inside(l.up, p)) return ScrollPart::LineUp;
  if (Inside(l.down, p)) return ScrollPart::LineDown;
  if (Inside(l.thumb, p)) return ScrollPart::Thumb;
  if (Inside(l.pageUp, p)) return ScrollPart::PageUp;
  if (Inside(l.pageDown, p)) return ScrollPart::PageDown;
  return ScrollPart::None;
}

// Inverse of LayOut's offset, with the track's ends read from the arrows: travel 90, 90 positions
// and an edge 45 pixels in give (4050 + 45) / 90 = 45.
int PosForThumbEdge(const ScrollLayout& l, const ScrollModel& model, int edge) {
  const int trackStart = End(l.up, l.vertical), trackEnd = Start(l.down, l.vertical);
  const int thumb = End(l.thumb, l.vertical) - Start(l.thumb, l.vertical);
  const int travel = trackEnd - trackStart - thumb, positions = model.MaxPos() - model.min;
  if (travel <= 0 || positions <= 0) return model.min;
  const int offset = std::clamp(edge - trackStart, 0, travel);
  // Rounded to the nearest position, so the thumb lands where the pen left it.
  return model.min + static_cast<int>((static_cast<long long>(offset) * positions + travel / 2) / travel);
}

namespace {

void PaintArrow(HDC hdc, const RECT& r, ArrowDirection direction, bool enabled, bool pressed) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  FillRect(hdc, &r, GetSysColorBrush(pressed ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
  DrawOutline(hdc, r, 1, GetSysColor(enabled ? COLOR_WINDOWFRAME : COLOR_GRAYTEXT));
  if (pressed) DrawArrow(hdc, r, direction, GetSysColor(COLOR_HIGHLIGHTTEXT));
  else DrawArrow(hdc, r, direction, enabled);
}

}  // namespace

void PaintScrollBar(HDC hdc, const RECT& bar, bool vertical, const ScrollModel& model, bool enabled, ScrollPart pressed,
                    int shownPos) {
  ScrollLayout l = LayOut(bar, vertical, model, shownPos);
  // An arrow is drawn usable only when the control is enabled, that arrow is not disabled, and the
  // bar can scroll.
  const bool upOn = enabled && !(model.disabledArrows & ESB_DISABLE_LTUP) && model.Scrollable();
  const bool downOn = enabled && !(model.disabledArrows & ESB_DISABLE_RTDN) && model.Scrollable();
  FillRect(hdc, &bar, GetSysColorBrush(COLOR_SCROLLBAR));
  DrawOutline(hdc, bar, 1, GetSysColor(enabled ? COLOR_WINDOWFRAME : COLOR_GRAYTEXT));
  if (pressed == ScrollPart::PageUp) FillRect(hdc, &l.pageUp, GetSysColorBrush(COLOR_BTNSHADOW));
  if (pressed == ScrollPart::PageDown) FillRect(hdc, &l.pageDown, GetSysColorBrush(COLOR_BTNSHADOW));
  PaintArrow(hdc, l.up, vertical ? ArrowDirection::Up : ArrowDirection::Left, upOn, pressed == ScrollPart::LineUp);
  PaintArrow(hdc, l.down, vertical ? ArrowDirection::Down : ArrowDirection::Right, downOn,
             pressed == ScrollPart::LineDown);
  // A disabled bar shows no thumb, and LayOut's empty thumb is skipped here too.
  if (enabled && l.thumb.right > l.thumb.left && l.thumb.bottom > l.thumb.top) {
    // The thumb is a button on the lighter track, as the arrows are: where it fills most of the
    // track, the track left beside it must not read as the thumb.
    FillRect(hdc, &l.thumb, GetSysColorBrush(pressed == ScrollPart::Thumb ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    DrawOutline(hdc, l.thumb, 1, GetSysColor(COLOR_WINDOWFRAME));
  }
}

}  // namespace qor::controls
