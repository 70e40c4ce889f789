// Rectangle arithmetic for composing: intersection, the parts of a rectangle outside another,
// and a small list of damaged rectangles that merges what overlaps.
#pragma once

#include <win/types.h>

#include <vector>

namespace qor::screen {

inline bool IsEmptyRect(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The common part of two rectangles; empty (all zero) when they do not meet.
RECT Intersection(const RECT& a, const RECT& b);
// The bounding box of two rectangles; an empty one is ignored.
RECT BoundingBox(const RECT& a, const RECT& b);
RECT Offset(const RECT& r, int dx, int dy);
bool SameRect(const RECT& a, const RECT& b);

// Appends to `out` the parts of `r` that `hole` does not cover (at most four bands).
void AppendOutside(const RECT& r, const RECT& hole, std::vector<RECT>* out);

// Damaged parts of the screen, kept as a few rectangles that do not overlap one another much:
// a rectangle that overlaps or touches one already held is merged into it, and past a small
// count everything becomes one bounding box (composing a little more is cheaper than walking
// many pieces).
class DamageList {
 public:
  void Add(const RECT& r);
  void Add(const DamageList& other);
  void Clip(const RECT& bounds);
  void Clear() { rects_.clear(); }
  bool Empty() const { return rects_.empty(); }
  const std::vector<RECT>& Rects() const { return rects_; }
  RECT Bounds() const;

 private:
  static constexpr size_t kMostRects = 16;
  std::vector<RECT> rects_;
};

}  // namespace qor::screen
