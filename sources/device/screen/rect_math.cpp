/*
 * Rectangle helpers on RECTs whose right and bottom edges are excluded, plus a damage list built
 * on them. DamageList::Add merges each new rectangle with any held one it overlaps or touches,
 * repeating until nothing more merges. Past kMostRects rectangles, Add collapses the list to one
 * bounding box. Clip trims every held rectangle to a bound and drops what falls outside.
 */
#include "rect_math.h"

#include <algorithm>

namespace qor::screen {

RECT Intersection(const RECT& a, const RECT& b) {
  // Example: {0,0,10,10} and {5,5,20,20} give {5,5,10,10}; disjoint rectangles give inverted
  // edges, returned as all zero.
  RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  return IsEmptyRect(r) ? RECT{0, 0, 0, 0} : r;
}

RECT BoundingBox(const RECT& a, const RECT& b) {
  if (IsEmptyRect(a)) return b;
  if (IsEmptyRect(b)) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

RECT Offset(const RECT& r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void AppendOutside(const RECT& r, const RECT& hole, std::vector<RECT>* out) {
  const RECT cut = Intersection(r, hole);
  if (IsEmptyRect(cut)) {
    out->push_back(r);
    return;
  }
  // The bands never overlap: top and bottom span r's full width, left and right only the cut's
  // height. Example: r {0,0,10,10} with hole {3,3,6,6} gives {0,0,10,3}, {0,6,10,10}, {0,3,3,6},
  // {6,3,10,6}.
  if (cut.top > r.top) out->push_back(RECT{r.left, r.top, r.right, cut.top});
  if (cut.bottom < r.bottom) out->push_back(RECT{r.left, cut.bottom, r.right, r.bottom});
  if (cut.left > r.left) out->push_back(RECT{r.left, cut.top, cut.left, cut.bottom});
  if (cut.right < r.right) out->push_back(RECT{cut.right, cut.top, r.right, cut.bottom});
}

namespace {

bool OverlapOrTouch(const RECT& a, const RECT& b) {
  // The comparisons use <=, so rectangles sharing only an edge count too: {0,0,5,5} and {5,0,10,5}
  // merge into {0,0,10,5}.
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

void DamageList::Add(const RECT& added) {
  if (IsEmptyRect(added)) return;
  RECT r = added;
  // Merging can make the grown rectangle meet others: repeat until it meets none.
  for (bool merged = true; merged;) {
    merged = false;
    for (auto it = rects_.begin(); it != rects_.end(); ++it) {
      if (OverlapOrTouch(*it, r)) {
        r = BoundingBox(*it, r);
        // Erasing invalidates the iterator, so the scan breaks and restarts against the grown
        // rectangle.
        rects_.erase(it);
        merged = true;
        break;
      }
    }
  }
  rects_.push_back(r);
  // Adding the seventeenth separate rectangle replaces the whole list with the bounding box of all
  // held rectangles.
  if (rects_.size() > kMostRects) {
    const RECT all = Bounds();
    rects_.assign(1, all);
  }
}

void DamageList::Add(const DamageList& other) {
  for (const RECT& r : other.rects_) Add(r);
}

void DamageList::Clip(const RECT& bounds) {
  std::vector<RECT> kept;
  for (const RECT& r : rects_) {
    RECT c = Intersection(r, bounds);
    if (!IsEmptyRect(c)) kept.push_back(c);
  }
  rects_.swap(kept);
}

RECT DamageList::Bounds() const {
  RECT all{0, 0, 0, 0};
  for (const RECT& r : rects_) all = BoundingBox(all, r);
  return all;
}

}  // namespace qor::screen
