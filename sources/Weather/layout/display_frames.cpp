#include "display_helpers.h"

#include <algorithm>
#include <cmath>

namespace {

// Samples per pixel side: the outline's curved parts are smoothed over 4 x 4 points.
constexpr int kSamples = 4;

// Whether a point lies inside a rectangle whose corners are rounded with the radius.
bool InsideRounded(double x, double y, double left, double top, double right, double bottom, double radius) {
  if (x < left || x >= right || y < top || y >= bottom) return false;
  const double cx = std::clamp(x, left + radius, right - radius);
  const double cy = std::clamp(y, top + radius, bottom - radius);
  const double dx = x - cx, dy = y - cy;
  return dx * dx + dy * dy <= radius * radius;
}

}  // namespace

bool DrawRoundedFrame(CBitmapBuffer& target, const RECT& rect, int lineWidth, int radius, COLORREF colour, int alpha) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0 || lineWidth <= 0 || target.IsEmpty()) return false;
  // A radius larger than the rectangle allows turns the short sides into half circles.
  const double outer = std::clamp(radius, 0, std::min(width, height) / 2);
  const double inner = std::max(0.0, outer - lineWidth);
  const double w = width, h = height, line = lineWidth;
  auto covered = [&](int x, int y) {
    int count = 0;
    for (int sy = 0; sy < kSamples; ++sy)
      for (int sx = 0; sx < kSamples; ++sx) {
        const double px = x + (sx + 0.5) / kSamples, py = y + (sy + 0.5) / kSamples;
        count += InsideRounded(px, py, 0, 0, w, h, outer) &&
                 !InsideRounded(px, py, line, line, w - line, h - line, inner);
      }
    return count;
  };
  // Between the corners every sample of a column lies where neither outline curves (the nearest
  // point of either straight side is the sample itself): the coverage there depends on the row
  // alone, and a long bar is worked out at its two ends only.
  const double straight = std::max(outer, line + inner);
  const int firstStraight = static_cast<int>(std::ceil(straight - 0.5 / kSamples));
  const int endStraight = static_cast<int>(std::ceil(w - straight - (kSamples - 0.5) / kSamples));
  for (int y = 0; y < height; ++y) {
    // Runs of equal coverage along the row go to the buffer as one fill.
    int runStart = 0, runAlpha = -1, straightCount = -1;
    for (int x = 0; x <= width; ++x) {
      int pixelAlpha = -1;
      if (x < width) {
        int count;
        if (x >= firstStraight && x < endStraight) {
          if (straightCount < 0) straightCount = covered(x, y);
          count = straightCount;
        } else {
          count = covered(x, y);
        }
        pixelAlpha = alpha * count / (kSamples * kSamples);
      }
      if (pixelAlpha == runAlpha) continue;
      if (runAlpha > 0)
        CBitmapBuffer::FillRect(target, rect.left + runStart, rect.top + y, x - runStart, 1, colour, runAlpha);
      runStart = x;
      runAlpha = pixelAlpha;
    }
  }
  return true;
}
