// GradientFill for rectangles: colours run linearly from one vertex to the other, across
// (GRADIENT_FILL_RECT_H) or down (GRADIENT_FILL_RECT_V) the rectangle the two vertices span.
#include "gdi_objects.h"

#include <win/kernel.h>

#include <algorithm>

using namespace qor::gdi;

namespace {

int Channel(COLOR16 a, COLOR16 b, long step, long steps) {
  // COLOR16 channels carry the colour in their high byte.
  long from = a >> 8, to = b >> 8;
  return static_cast<int>(steps <= 1 ? from : from + (to - from) * step / (steps - 1));
}

void FillOne(const Target& t, const TRIVERTEX& a, const TRIVERTEX& b, bool horizontal) {
  Surface& s = t.bitmap->surface;
  // The vertex nearer the start of the run gives the first colour.
  const TRIVERTEX& first = (horizontal ? a.x <= b.x : a.y <= b.y) ? a : b;
  const TRIVERTEX& last = &first == &a ? b : a;
  RECT area{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  long steps = horizontal ? area.right - area.left : area.bottom - area.top;
  for (long i = 0; i < steps; ++i) {
    COLORREF color = RGB(Channel(first.Red, last.Red, i, steps), Channel(first.Green, last.Green, i, steps),
                         Channel(first.Blue, last.Blue, i, steps));
    RECT line = horizontal ? RECT{area.left + static_cast<LONG>(i), area.top, area.left + static_cast<LONG>(i) + 1, area.bottom}
                           : RECT{area.left, area.top + static_cast<LONG>(i), area.right, area.top + static_cast<LONG>(i) + 1};
    RECT clipped;
    if (ClipToTarget(t, line, &clipped)) FillRaw(s, clipped, EncodeColor(s, color));
  }
}

}  // namespace

BOOL GradientFill(HDC hdc, PTRIVERTEX vertices, ULONG vertexCount, PVOID mesh, ULONG meshCount, ULONG mode) {
  auto dc = LookupDc(hdc);
  if (!dc || !vertices || !mesh || (mode != GRADIENT_FILL_RECT_H && mode != GRADIENT_FILL_RECT_V)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
  for (ULONG i = 0; i < meshCount; ++i) {
    if (rects[i].UpperLeft >= vertexCount || rects[i].LowerRight >= vertexCount) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
  }
  Target t;
  if (!ResolveTarget(*dc, &t)) return FALSE;
  for (ULONG i = 0; i < meshCount; ++i)
    FillOne(t, vertices[rects[i].UpperLeft], vertices[rects[i].LowerRight], mode == GRADIENT_FILL_RECT_H);
  return TRUE;
}
