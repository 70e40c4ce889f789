#include "plain_fill.h"

#include <array>

namespace qor::gdi::plain_fill {
namespace {

struct Note {
  uint64_t bitmap = 0;   // its serial; 0 while there is no note
  uint64_t drawing = 0;  // the last call on the bitmap the note accounts for
  RECT rect{0, 0, 0, 0};
  DWORD raw = 0;
  // Lines copied over the fill since; a row of a list has a line per column.
  std::array<RECT, 8> covered{};
  size_t coveredCount = 0;
};

thread_local Note t_note;

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

bool Meet(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Whether the note still describes the bitmap of `t`, which is then the last call it accounts for.
bool Current(const Target& t) {
  Note& n = t_note;
  if (!n.bitmap || !t.bitmap || n.bitmap != t.bitmap->serial || (t.drawing != n.drawing && t.drawing != n.drawing + 1)) {
    n.bitmap = 0;
    return false;
  }
  n.drawing = t.drawing;
  return true;
}

}  // namespace

void Filled(const Target& t, const RECT& rect, DWORD raw) {
  if (!t.bitmap || t.bitmap->dibSection) return Forget();
  Note& n = t_note;  // field by field: the covered boxes of an earlier note need no clearing
  n.bitmap = t.bitmap->serial;
  n.drawing = t.drawing;
  n.rect = rect;
  n.raw = raw;
  n.coveredCount = 0;
}

bool KnownPlain(const Target& t, const RECT& area, DWORD raw) {
  if (!Current(t)) return false;
  const Note& n = t_note;
  if (raw != n.raw || !Inside(area, n.rect)) return false;
  for (size_t i = 0; i < n.coveredCount; ++i)
    if (Meet(area, n.covered[i])) return false;
  return true;
}

void Covered(const Target& t, const RECT& area) {
  if (!Current(t)) return;
  Note& n = t_note;
  if (!Meet(area, n.rect)) return;
  if (n.coveredCount == n.covered.size()) return Forget();
  n.covered[n.coveredCount++] = area;
}

void Forget() { t_note.bitmap = 0; }

}  // namespace qor::gdi::plain_fill
