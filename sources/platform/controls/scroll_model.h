// What a scroll bar shows and how it is laid out: its range, page and position (kept
// consistent as SetScrollInfo keeps them), the parts a pen can press, and their drawing.
// Shared by the bars of windows and the SCROLLBAR control.
#pragma once

#include <win/gdi.h>
#include <win/scroll_bars.h>

namespace qor::controls {

struct ScrollModel {
  int min = 0;
  int max = 100;
  UINT page = 0;
  int pos = 0;
  int trackPos = 0;
  UINT disabledArrows = ESB_ENABLE_BOTH;

  // The highest position: the page's first line at the end of the range.
  int MaxPos() const;
  // There is more than one page: the bar has something to do.
  bool Scrollable() const;
  // Takes what `info` carries (by its mask), keeps page and position within the range, and
  // answers the position.
  int Apply(const SCROLLINFO& info);
  void Fill(SCROLLINFO* info) const;
};

enum class ScrollPart { None, LineUp, PageUp, Thumb, PageDown, LineDown };

struct ScrollLayout {
  bool vertical = true;
  RECT up{}, pageUp{}, thumb{}, pageDown{}, down{};  // the thumb is empty when there is none
};

// The parts of a bar occupying `bar`, with the thumb at `shownPos`.
ScrollLayout LayOut(const RECT& bar, bool vertical, const ScrollModel& model, int shownPos);
ScrollPart HitPart(const ScrollLayout& layout, POINT p);
// The position that puts the thumb's leading edge at `edge` (a coordinate along the bar).
int PosForThumbEdge(const ScrollLayout& layout, const ScrollModel& model, int edge);

// Draws the bar; `pressed` is drawn pressed, the thumb at `shownPos`. A disabled bar has grey
// arrows and no thumb.
void PaintScrollBar(HDC hdc, const RECT& bar, bool vertical, const ScrollModel& model, bool enabled, ScrollPart pressed,
                    int shownPos);

}  // namespace qor::controls
