// One scanline of the sphere: worked out (for each pixel the texel it shows, an offset from the
// surface's first row, and for the night's shading its world point), then drawn (each pixel's
// texel, shaded). The plain loops here are the definition; the wide ones (eight pixels a step,
// where the processor has the instructions for them) give the same entries and pixels.
#pragma once

#include "globe_view.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace qor::globe {

// The face table read as the pixel loop needs it: the major value picks the column once, both
// minor values read their quotient from it.
struct FaceLookup {
  const uint16_t* table;
  int rowExponent, majorMin, minorMax, majorSpanMax;

  int Column(int32_t major) const { return std::clamp(major - majorMin, 0, majorSpanMax); }
  int Tangent(int32_t minor, int column) const {
    const int m = std::min(std::abs(minor), minorMax);
    const int value = table[(m << rowExponent) + column];
    return minor < 0 ? -value : value;
  }
};

struct NightShade {
  bool on = false;
  int64_t sx = 0, sy = 0, sz = 0;
  int64_t band = 0;  // R x 4096: the sun 1/8 above or below the horizon
  int64_t reciprocal = 0;

  WORD Apply(WORD pixel, int32_t x, int32_t y, int32_t z) const {
    const int64_t dot = sx * x + sy * y + sz * z;
    if (dot >= band) return pixel;
    int r = pixel >> 11, g = (pixel >> 5) & 0x3F, b = pixel & 0x1F;
    if (dot <= -band) {
      r = r * 3 / 8;
      g = g * 3 / 8;
      b = b * 3 / 8;
    } else {
      const int64_t f = ((((dot * reciprocal) >> 13) * 5) + 0x58000) >> 4;
      r = static_cast<int>((r * f) >> 15);
      g = static_cast<int>((g * f) >> 15);
      b = static_cast<int>((b * f) >> 15);
    }
    return static_cast<WORD>((r << 11) | (g << 5) | b);
  }
};

// A row's world points, one plane a component; null planes when none are kept.
struct WorldPlanes {
  int16_t* x;
  int16_t* y;
  int16_t* z;
};

// Everything a row's walk reads, copied out of the view so that the loop keeps it in registers:
// the stores into the map could be the matrix's or the table's memory for all the compiler
// knows, and it would read them again for every pixel.
struct RowWalk {
  int32_t m0x, m0y, m0z, m1x, m1y, m1z, m2x, m2y, m2z;
  const uint16_t* circle;
  FaceLookup lookup;
  int faceExponent;
  int32_t pitch;  // texels from one surface row to the next
};

// The row's pixels from offset px (from the centre, rendering units) on, `count` of them, on
// the row py with half-width h; n is the first pixel's position across the row in the circle
// table's 16.16 units and step its advance.
inline void WorkOutRow(const RowWalk& w, int h, int count, int px, int py, int32_t n, int32_t step,
                       int32_t* __restrict texels, WorldPlanes points) {
  int32_t ax = w.m0x * px + w.m0y * py;
  int32_t ay = w.m1x * px + w.m1y * py;
  int32_t az = w.m2x * px + w.m2y * py;
  const int faceSize = 1 << w.faceExponent;
  for (int i = 0; i < count; ++i, n += step) {
    const int depth = (h * w.circle[std::min(std::abs(n) >> 16, 1024)]) >> 10;
    const int32_t wx = (ax + w.m0z * depth) >> 15;
    const int32_t wy = (ay + w.m1z * depth) >> 15;
    const int32_t wz = (az + w.m2z * depth) >> 15;
    ax += w.m0x;
    ay += w.m1x;
    az += w.m2x;
    const int32_t bx = std::abs(wx), by = std::abs(wy), bz = std::abs(wz);
    int face, tu, tv;
    if (bx >= by && bx >= bz) {
      const int column = w.lookup.Column(bx);
      face = wx < 0 ? kFaceWest : kFaceEast;
      tu = w.lookup.Tangent(wx < 0 ? wz : -wz, column);
      tv = w.lookup.Tangent(wy, column);
    } else if (by >= bz) {
      const int column = w.lookup.Column(by);
      face = wy >= 0 ? kFaceSouth : kFaceNorth;
      tu = w.lookup.Tangent(-wz, column);
      tv = w.lookup.Tangent(-wx, column);
    } else {
      const int column = w.lookup.Column(bz);
      face = wz < 0 ? kFaceBack : kFaceFront;
      tu = w.lookup.Tangent(wz < 0 ? -wx : wx, column);
      tv = w.lookup.Tangent(wy, column);
    }
    const int row = (faceSize + tv) >> 1;
    const int column = (face << w.faceExponent) + ((faceSize + tu) >> 1);
    texels[i] = row * w.pitch + column;
    if (points.x != nullptr) {
      points.x[i] = static_cast<int16_t>(wx);
      points.y[i] = static_cast<int16_t>(wy);
      points.z[i] = static_cast<int16_t>(wz);
    }
  }
}

// The same, eight pixels a step; false (nothing written) where the processor lacks the
// instructions.
bool WorkOutRowWide(const RowWalk& w, int h, int count, int px, int py, int32_t n, int32_t step,
                    int32_t* __restrict texels, WorldPlanes points);

// `count` pixels of a worked-out row onto `out`, at full resolution: each pixel's texel from the
// surface, shaded when the night is on (xs, ys, zs: the world points' planes).
inline void DrawRow(const int32_t* __restrict texels, const int16_t* xs, const int16_t* ys, const int16_t* zs,
                    int count, const WORD* surface, const NightShade& night, WORD* __restrict out) {
  if (night.on) {
    for (int i = 0; i < count; ++i) out[i] = night.Apply(surface[texels[i]], xs[i], ys[i], zs[i]);
  } else {
    for (int i = 0; i < count; ++i) out[i] = surface[texels[i]];
  }
}

// The same, eight pixels a step (lastTexel: the offset of the surface's texel highest in
// memory); false (nothing drawn) where the processor lacks the instructions or the sun is longer
// than a unit vector can be.
bool DrawRowWide(const int32_t* __restrict texels, const int16_t* xs, const int16_t* ys, const int16_t* zs,
                 int count, const WORD* surface, int32_t lastTexel, const NightShade& night, WORD* __restrict out);

// Test hook: whether the wide loop may be used (it is, where it can be, unless switched off).
void AllowWideRows(bool allow);

}  // namespace qor::globe
