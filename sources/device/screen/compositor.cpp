/*
 * Rebuilds damaged parts of an RGB565 frame from layers ordered bottom to top, and draws a
 * colour-keyed sprite over the result. Compose clips each damage rectangle to the frame and passes
 * it down from the top layer. Each layer draws the pieces it covers and hands only the leftover
 * pieces to the layers below. Pieces no layer covers get the background.
 */
#include "compositor.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qor::screen {
namespace {

// Right and bottom are exclusive: rows top to bottom-1, columns left to right-1.
void FillRect565(const Frame& frame, const RECT& r, uint16_t color) {
  for (int y = r.top; y < r.bottom; ++y) std::fill(frame.Row(y) + r.left, frame.Row(y) + r.right, color);
}

// Copies the part `r` (screen coordinates, inside the layer's rectangle) of one layer.
void CopyFromLayer(const Frame& frame, const Layer& layer, const RECT& r) {
  // This is the rectangle the layer's pixels actually reach, which is smaller than layer.rect when
  // the window grew before it redrew.
  const RECT source = Offset(RECT{0, 0, layer.pixels.width, layer.pixels.height}, layer.rect.left, layer.rect.top);
  // A layer without pixels covers nothing, so all of r gets its fill.
  const RECT covered = layer.pixels.Empty() ? RECT{0, 0, 0, 0} : Intersection(r, source);
  if (!IsEmptyRect(covered)) {
    const size_t bytes = static_cast<size_t>(covered.right - covered.left) * sizeof(uint16_t);
    // sx is the column inside the layer's pixels; rows are shifted the same way by layer.rect.top.
    const int sx = covered.left - layer.rect.left;
    for (int y = covered.top; y < covered.bottom; ++y)
      std::memcpy(frame.Row(y) + covered.left, layer.pixels.Row(y - layer.rect.top) + sx, bytes);
  }
  // The part of r beyond the pixels, split into rectangles by AppendOutside, shows the layer's
  // fill colour.
  if (SameRect(covered, r)) return;
  std::vector<RECT> uncovered;
  AppendOutside(r, covered, &uncovered);
  for (const RECT& u : uncovered) FillRect565(frame, u, layer.fill);
}

}  // namespace

void Compose(const Frame& frame, std::span<const Layer> bottomToTop, std::span<const RECT> damage,
             uint16_t background) {
  std::vector<RECT> remaining, next;
  for (const RECT& damaged : damage) {
    // Clipping first drops damage outside the frame.
    const RECT area = Intersection(damaged, frame.Bounds());
    if (IsEmptyRect(area)) continue;
    remaining.assign(1, area);
    // From the top down: what a layer covers is taken from it and removed from what is left.
    for (auto layer = bottomToTop.rbegin(); layer != bottomToTop.rend() && !remaining.empty(); ++layer) {
      next.clear();
      for (const RECT& r : remaining) {
        // For damage {0,0,100,100} under a top layer {0,0,100,50}, that layer draws {0,0,100,50}
        // and only {0,50,100,100} goes on to lower layers; a piece a layer misses passes down
        // unchanged.
        const RECT hit = Intersection(r, layer->rect);
        if (IsEmptyRect(hit)) {
          next.push_back(r);
          continue;
        }
        CopyFromLayer(frame, *layer, hit);
        AppendOutside(r, hit, &next);
      }
      remaining.swap(next);
    }
    // Whatever no layer covered shows the background colour.
    for (const RECT& r : remaining) FillRect565(frame, r, background);
  }
}

void OverlayKeyed(const Frame& frame, const PixelSource& sprite, POINT at, uint16_t transparent, const RECT& clip) {
  if (sprite.Empty()) return;
  const RECT placed{at.x, at.y, at.x + sprite.width, at.y + sprite.height};
  // The sprite is clipped to both clip and the frame; its row and column come from subtracting at.
  const RECT r = Intersection(Intersection(placed, clip), frame.Bounds());
  for (int y = r.top; y < r.bottom; ++y) {
    const uint16_t* from = sprite.Row(y - at.y);
    uint16_t* to = frame.Row(y);
    for (int x = r.left; x < r.right; ++x) {
      const uint16_t p = from[x - at.x];
      // Key-colour pixels leave the composed pixel below in place.
      if (p != transparent) to[x] = p;
    }
  }
}

}  // namespace qor::screen
