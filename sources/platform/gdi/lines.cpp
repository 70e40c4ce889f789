// Lines with the DC's pen: the current position, LineTo (the end point is left out, so joined
// lines draw each pixel once), Polyline, and the dotted focus rectangle.
#include "gdi_objects.h"

#include <win/kernel.h>

#include <algorithm>
#include <cstdlib>

using namespace qor::gdi;

namespace {

// Draws the pixels of a line from `from` to `to` (DC coordinates), the end left out, with a
// square nib of the pen's width centred on each point.
void DrawSegment(const Target& t, POINT from, POINT to, int width, DWORD raw) {
  Surface& s = t.bitmap->surface;
  const int before = (width - 1) / 2;
  if (from.y == to.y || from.x == to.x) {
    // Level and upright lines (most of what controls draw) cover one rectangle: the nibs of
    // every point from `from` up to the one before `to`.
    if (from.x == to.x && from.y == to.y) return;
    const int firstX = from.x <= to.x ? from.x : to.x + 1, lastX = from.x <= to.x ? std::max(from.x, to.x - 1) : from.x;
    const int firstY = from.y <= to.y ? from.y : to.y + 1, lastY = from.y <= to.y ? std::max(from.y, to.y - 1) : from.y;
    RECT covered{firstX - before, firstY - before, lastX - before + width, lastY - before + width}, clipped;
    if (ClipToTarget(t, covered, &clipped)) FillRaw(s, clipped, raw);
    return;
  }
  int dx = std::abs(to.x - from.x), dy = -std::abs(to.y - from.y);
  int sx = from.x < to.x ? 1 : -1, sy = from.y < to.y ? 1 : -1;
  int error = dx + dy;
  POINT p = from;
  while (p.x != to.x || p.y != to.y) {
    RECT nib{p.x - before, p.y - before, p.x - before + width, p.y - before + width}, clipped;
    if (ClipToTarget(t, nib, &clipped)) FillRaw(s, clipped, raw);
    int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      p.x += sx;
    }
    if (twice <= dx) {
      error += dx;
      p.y += sy;
    }
  }
}

// The pen a DC draws lines with: false for a null pen (nothing drawn).
bool LinePen(const DcObject& dc, const Surface& s, int* width, DWORD* raw) {
  auto pen = LookupPen(dc.state.pen);
  if (pen && pen->style == PS_NULL) return false;
  *width = pen && pen->width > 1 ? pen->width : 1;
  *raw = EncodeColor(s, pen ? pen->color : RGB(0, 0, 0));
  return true;
}

}  // namespace

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous) {
  auto dc = LookupDc(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (previous) *previous = dc->state.position;
  dc->state.position = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  auto dc = LookupDc(hdc);
  if (!dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Target t;
  if (!ResolveTarget(*dc, &t)) return FALSE;
  int width = 1;
  DWORD raw = 0;
  if (LinePen(*dc, t.bitmap->surface, &width, &raw)) DrawSegment(t, dc->state.position, POINT{x, y}, width, raw);
  dc->state.position = POINT{x, y};
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
  auto dc = LookupDc(hdc);
  if (!dc || !points || count < 2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Target t;
  if (!ResolveTarget(*dc, &t)) return FALSE;
  int width = 1;
  DWORD raw = 0;
  if (!LinePen(*dc, t.bitmap->surface, &width, &raw)) return TRUE;
  for (int i = 1; i < count; ++i) DrawSegment(t, points[i - 1], points[i], width, raw);
  return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
  auto dc = LookupDc(hdc);
  if (!dc || !rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Target t;
  if (!ResolveTarget(*dc, &t)) return FALSE;
  Surface& s = t.bitmap->surface;
  DWORD all = s.bpp >= 32 ? 0x00FFFFFFu : ((1u << s.bpp) - 1);
  // Every other pixel of the border is inverted, so drawing it twice takes it away again.
  auto invert = [&](int x, int y) {
    RECT one{x, y, x + 1, y + 1}, c;
    if (ClipToTarget(t, one, &c)) PutRaw(s, c.left, c.top, GetRaw(s, c.left, c.top) ^ all);
  };
  const RECT& r = *rect;
  if (r.right <= r.left || r.bottom <= r.top) return TRUE;
  // The border walked clockwise from the top left corner, each pixel once.
  int step = 0;
  auto visit = [&](int x, int y) {
    if (step++ % 2 == 0) invert(x, y);
  };
  for (int x = r.left; x < r.right; ++x) visit(x, r.top);
  for (int y = r.top + 1; y < r.bottom; ++y) visit(r.right - 1, y);
  if (r.bottom - 1 > r.top)
    for (int x = r.right - 2; x >= r.left; --x) visit(x, r.bottom - 1);
  if (r.right - 1 > r.left)
    for (int y = r.bottom - 2; y > r.top; --y) visit(r.left, y);
  return TRUE;
}
