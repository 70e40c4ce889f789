/*
 * Shapes are closures that test whether a point of the unit square lies inside them, using only
 * the numbers they captured. A Picture keeps its layers in the order they were added. Render takes
 * 4 x 4 samples per pixel, and at each sample the topmost layer that covers it wins. The pixel's
 * colour is the mean over the covered samples only, and its alpha is the share of samples covered.
 */
#include "raster.h"

#include <algorithm>
#include <cmath>

namespace todayskin {

Inside Circle(double cx, double cy, double radius) {
  // Squared distances avoid a square root, and points on the edge count as inside.
  return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; };
}

Inside Ring(double cx, double cy, double inner, double outer) {
  return [=](double x, double y) {
    const double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    // Both radii are inclusive; if inner exceeds outer, no point passes.
    return d <= outer * outer && d >= inner * inner;
  };
}

Inside Capsule(double x0, double y0, double x1, double y1, double halfWidth) {
  return [=](double x, double y) {
    const double dx = x1 - x0, dy = y1 - y0;
    const double length2 = dx * dx + dy * dy;
    // Projects the point onto the segment and clamps t to the ends, so the ends are round; a
    // zero-length segment becomes a circle at (x0, y0).
    double t = length2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double px = x0 + t * dx - x, py = y0 + t * dy - y;
    return px * px + py * py <= halfWidth * halfWidth;
  };
}

Inside Polygon(std::vector<std::pair<double, double>> points) {
  return [points = std::move(points)](double x, double y) {
    bool inside = false;
    // Even-odd ray crossing, with j trailing i so the first pass closes the polygon from the last
    // point. The crossing test guarantees yi != yj, so the division never meets zero.
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      const auto [xi, yi] = points[i];
      const auto [xj, yj] = points[j];
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
  };
}

Inside Rectangle(double left, double top, double right, double bottom) {
  return [=](double x, double y) { return x >= left && x <= right && y >= top && y <= bottom; };
}

void Picture::Append(const Picture& other) {
  m_layers.insert(m_layers.end(), other.m_layers.begin(), other.m_layers.end());
}

std::vector<uint8_t> Picture::Render(int width, int height) const {
  constexpr int kSamples = 4;
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 0);
  for (int py = 0; py < height; ++py) {
    for (int px = 0; px < width; ++px) {
      int covered = 0, r = 0, g = 0, b = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          // Sample centres sit at (sx + 0.5) / 4 inside the pixel, scaled to 0..1: for width 16,
          // px 0 and sx 0, x = 0.125 / 16.
          const double x = (px + (sx + 0.5) / kSamples) / width;
          const double y = (py + (sy + 0.5) / kSamples) / height;
          // Walks from the last layer down and stops at the first hit, so later layers cover
          // earlier ones.
          for (auto layer = m_layers.rbegin(); layer != m_layers.rend(); ++layer) {
            if (!layer->shape(x, y)) continue;
            ++covered;
            r += layer->colour.r;
            g += layer->colour.g;
            b += layer->colour.b;
            break;
          }
        }
      }
      uint8_t* out = &rgba[(static_cast<size_t>(py) * width + px) * 4];
      if (covered) {
        out[0] = static_cast<uint8_t>(r / covered);
        out[1] = static_cast<uint8_t>(g / covered);
        out[2] = static_cast<uint8_t>(b / covered);
        // For example, 8 of 16 samples covered gives alpha 8 * 255 / 16 = 127 while the colour
        // stays unblended. A pixel with no covered samples stays 0,0,0,0.
        out[3] = static_cast<uint8_t>(covered * 255 / (kSamples * kSamples));
      }
    }
  }
  return rgba;
}

}  // namespace todayskin
