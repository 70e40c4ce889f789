/*
 * Draws the busy cursor once into a square of RGB565 pixels and hands it out as a pixel source
 * placed at the screen's centre, with kTransparent marking the pixels to leave out.
 */
#include "busy_cursor.h"

#include <algorithm>
#include <cmath>

namespace qor::screen {

// The side is a quarter of the dpi but at least 16 pixels: dpi 96 gives 24, dpi 40 gives 16; every
// pixel starts transparent.
BusyCursor::BusyCursor(int dpi) : size_(std::max(16, dpi / 4)), pixels_(static_cast<size_t>(size_) * size_, kTransparent) {
  constexpr int kDots = 8;
  const double centre = (size_ - 1) / 2.0;
  const double ring = size_ * 0.36, dot = size_ * 0.11;
  for (int i = 0; i < kDots; ++i) {
    // Dot 0 sits straight above the centre (sin 0, minus cos 0), and the rest follow clockwise in
    // 45-degree steps.
    const double angle = 2 * M_PI * i / kDots;
    const double cx = centre + ring * std::sin(angle), cy = centre - ring * std::cos(angle);
    // Fading from a strong blue at the top round to a pale one, as a turning wheel looks.
    const int fade = 255 * i / kDots;
    // For i 0 this is Rgb565(0, 80, 255); for i 7, fade 223 gives Rgb565(167, 228, 255).
    const uint16_t colour = Rgb565(static_cast<uint8_t>(fade * 3 / 4), static_cast<uint8_t>(80 + fade * 2 / 3), 255);
    for (int y = 0; y < size_; ++y)
      for (int x = 0; x < size_; ++x) {
        const double dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy);
        // A dot overwrites any outline an earlier dot left, while an outline paints only
        // still-transparent pixels, so it never covers an earlier dot.
        if (d <= dot) pixels_[static_cast<size_t>(y) * size_ + x] = colour;
        else if (d <= dot + 1.2 && pixels_[static_cast<size_t>(y) * size_ + x] == kTransparent)
          pixels_[static_cast<size_t>(y) * size_ + x] = Rgb565(24, 24, 40);  // outline, visible on white
      }
  }
}

PixelSource BusyCursor::Pixels() const {
  // The stride is size_ * 2 bytes because each pixel is one 16-bit value.
  return PixelSource{reinterpret_cast<const uint8_t*>(pixels_.data()), static_cast<ptrdiff_t>(size_) * 2, size_, size_};
}

POINT BusyCursor::Origin(int screenWidth, int screenHeight) const {
  // Integer halving: a 24-pixel cursor on a 240 by 320 screen stands at (108, 148).
  return POINT{(screenWidth - size_) / 2, (screenHeight - size_) / 2};
}

RECT BusyCursor::Bounds(int screenWidth, int screenHeight) const {
  const POINT o = Origin(screenWidth, screenHeight);
  return RECT{o.x, o.y, o.x + size_, o.y + size_};
}

}  // namespace qor::screen
