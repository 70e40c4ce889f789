/*
 * Draws anti-aliased lines into 16-bit RGB565 bitmaps, measuring coverage in 1/32768 of a pixel.
 * DrawPolyline projects each globe point through the view and joins each visible point to the one
 * before it with DrawAntialiasedLine. DrawAntialiasedLine walks the line's longer axis one pixel
 * at a time. It passes each touched pixel's share of the line to BlendCoverage, which mixes the
 * colour into that pixel.
 */
#include "globe_lines.h"

#include "globe_view.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace qor::globe {

void BlendCoverage(CBitmapBuffer& target, int x, int y, int32_t coverage, WORD colour,
                   bool swapAxes, const RECT* clip) {
  if (coverage <= 0) return;
  // The axes are swapped back before the bounds test, so the test applies to the pixel that is
  // actually written.
  if (swapAxes) std::swap(x, y);
  if (x < 0 || y < 0 || x >= target.GetWidth() || y >= target.GetHeight()) return;
  if (clip != nullptr && (x < clip->left || x >= clip->right || y < clip->top || y >= clip->bottom))
    return;
  WORD* pixel = target.Row16(y) + x;
  if (coverage > 0x7FFF) {
    *pixel = colour;
    return;
  }
  // Each 565 channel is mixed in proportion to coverage and its complement: coverage 16384 is an
  // even mix, so red 31 over red 0 gives 15.
  const int keep = 0x8000 - coverage;
  const int p = *pixel;
  const int r = ((p >> 11) * keep + (colour >> 11) * coverage) >> 15;
  const int g = (((p >> 5) & 0x3F) * keep + ((colour >> 5) & 0x3F) * coverage) >> 15;
  const int b = ((p & 0x1F) * keep + (colour & 0x1F) * coverage) >> 15;
  *pixel = static_cast<WORD>((r << 11) | (g << 5) | b);
}

void DrawAntialiasedLine(CBitmapBuffer& target, POINT from, POINT to, int width, WORD colour,
                         const RECT* clip) {
  if (target.IsEmpty() || target.GetBpp() != 16) return;
  int64_t dx = to.x - from.x, dy = to.y - from.y;
  // A line steeper than 45 degrees is walked along y, so each step on the major axis moves the
  // minor axis by at most one pixel.
  const bool swap = std::llabs(dy) > std::llabs(dx);
  int64_t major0 = from.x, minor0 = from.y, major1 = to.x, minor1 = to.y;
  if (swap) {
    std::swap(major0, minor0);
    std::swap(major1, minor1);
  }
  // Ordering the ends lets step count upward from major0 to major1.
  if (major0 > major1) {
    std::swap(major0, major1);
    std::swap(minor0, minor1);
  }
  const int64_t majorDelta = major1 - major0, minorDelta = minor1 - minor0;
  const uint32_t length = IntSqrt(static_cast<uint32_t>(std::min<int64_t>(dx * dx + dy * dy, 0xFFFFFFFF)));
  // Width 2 on a horizontal line gives thickness 1 and half 16384; with the extra 16384 added on
  // each side, the interval spans 65536, which is two pixels.
  const int64_t thickness = (static_cast<int64_t>(width) & 0xFFFFFF) - 1;
  // half the line's extent across the minor axis, in 1/32768 pixel
  const int64_t half =
      length == 0 ? thickness << 14 : std::llabs(thickness * majorDelta * (1 << 14) / length);
  for (int64_t step = 0; step <= majorDelta; ++step) {
    const int64_t centre =
        (majorDelta == 0 ? 0 : step * minorDelta * 32768 / majorDelta) + (minor0 << 15);
    // the covered interval, widened by half a pixel each way so a hairline still shows
    const int64_t lo = centre - half - 16384, hi = centre + half + 16384;
    // Pixel k spans k*32768 - 16384 to k*32768 + 16384, so these are the first and last pixels the
    // interval touches.
    const int64_t firstPixel = (lo + 16384) >> 15, lastPixel = (hi + 16384 - 1) >> 15;
    for (int64_t k = firstPixel; k <= lastPixel; ++k) {
      const int64_t cellLo = (k << 15) - 16384, cellHi = cellLo + 32768;
      const int64_t cover = std::min(hi, cellHi) - std::max(lo, cellLo);
      if (cover <= 0) continue;
      BlendCoverage(target, static_cast<int>(major0 + step), static_cast<int>(k),
                    static_cast<int32_t>(std::min<int64_t>(cover, 32768)), colour, swap, clip);
    }
  }
}

void DrawPolyline(const GlobeView& view, CBitmapBuffer& target, const GlobeVector* points,
                  int count, WORD colour, const RECT* clip) {
  if (points == nullptr) return;
  POINT previous{};
  bool havePrevious = false;
  for (int i = 0; i < count; ++i) {
    POINT p;
    if (!ProjectVector(view, points[i], p)) {
      havePrevious = false;
      continue;
    }
    // When ProjectVector fails, havePrevious is left false, so no segment is drawn across that
    // point.
    if (havePrevious) DrawAntialiasedLine(target, previous, p, 2, colour, clip);
    previous = p;
    havePrevious = true;
  }
}

}  // namespace qor::globe
