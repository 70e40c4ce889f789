// Composing the device screen from layers: each pixel of a damaged rectangle is written once,
// from the topmost layer that covers it, or from the background when none does.
#pragma once

#include "pixels.h"
#include "rect_math.h"

#include <span>

namespace qor::screen {

// One opaque top-level surface placed on the screen. `rect` is in screen coordinates; the
// pixels are drawn from its top-left corner, and the part of `rect` that the pixels do not reach
// (a window grown before its owner redrew it) shows `fill`.
struct Layer {
  RECT rect{0, 0, 0, 0};
  PixelSource pixels;
  uint16_t fill = kWhite565;
};

// Recomposes the damaged rectangles of `frame` from `bottomToTop`; pixels outside the damage
// are left as they are. Damage outside the frame is ignored.
void Compose(const Frame& frame, std::span<const Layer> bottomToTop, std::span<const RECT> damage,
             uint16_t background);

// Draws `sprite` with its top-left corner at `at`, inside `clip` only, leaving the pixels that
// have the colour `transparent` (the busy cursor over the composed screen).
void OverlayKeyed(const Frame& frame, const PixelSource& sprite, POINT at, uint16_t transparent, const RECT& clip);

}  // namespace qor::screen
