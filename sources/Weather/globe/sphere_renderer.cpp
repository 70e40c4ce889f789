// The textured sphere, one scanline at a time: the circle table gives each row's half-width and
// each pixel's depth, the world point advances by one matrix column per pixel, and the face
// table turns the two minor coordinates into texel offsets without a division.
#include "globe_view.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace qor::globe {

namespace {

struct SurfaceLookup {
  const uint16_t* table;
  int rowExponent, majorMin, minorMax, majorSpanMax, faceSize;

  int Tangent(int32_t minor, int32_t major) const {
    const int m = std::min(std::abs(minor), minorMax);
    const int j = std::clamp(major - majorMin, 0, majorSpanMax);
    const int value = table[(m << rowExponent) + j];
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

}  // namespace

bool RenderSphere(GlobeView& view, const RECT* clip) {
  if (!view.texture || !view.target || view.target->IsEmpty() || view.target->GetBpp() != 16 ||
      view.faceTable.empty())
    return false;
  CBitmapBuffer& target = *view.target;
  const CBitmapBuffer& texture = *view.texture;
  const int fullWidth = target.GetWidth(), fullHeight = target.GetHeight();
  RECT area = {0, 0, fullWidth, fullHeight};
  if (clip != nullptr) {
    area.left = std::max<LONG>(area.left, clip->left);
    area.top = std::max<LONG>(area.top, clip->top);
    area.right = std::min<LONG>(area.right, clip->right);
    area.bottom = std::min<LONG>(area.bottom, clip->bottom);
  }
  if (area.left >= area.right || area.top >= area.bottom) return true;
  const bool half = view.halfResolution;
  const int shift = half ? 1 : 0;
  // in rendering units; a half pixel stands for a 2 x 2 block that may straddle the clip
  const int left = area.left >> shift, top = area.top >> shift;
  const int right = (area.right + shift) >> shift, bottom = (area.bottom + shift) >> shift;

  const int r = view.radius, cx = view.centreX, cy = view.centreY;
  if (r <= 0 || view.reciprocal == 0) return true;
  const int64_t reciprocal = view.reciprocal;
  const uint16_t* circle = CircleTable();

  const int faceSize = 1 << view.faceExponent;
  std::vector<const WORD*> texRows(faceSize);
  for (int i = 0; i < faceSize; ++i) texRows[i] = texture.Row16(i);
  const SurfaceLookup lookup{view.faceTable.data(), view.faceRowExponent, view.faceMajorMin,
                             view.faceMinorLimit - 1, (1 << view.faceRowExponent) - 1, faceSize};

  NightShade night;
  if (view.night && !(view.sun == GlobeVector{})) {
    night.on = true;
    night.sx = view.sun.x;
    night.sy = view.sun.y;
    night.sz = view.sun.z;
    night.band = static_cast<int64_t>(r) * 4096;
    night.reciprocal = reciprocal;
  }

  const GlobeVector* m = view.matrix.m;
  const int yFirst = std::max(cy - r, top), yLast = std::min(cy + r, bottom - 1);
  for (int y = yFirst; y <= yLast; ++y) {
    const int64_t t = static_cast<int64_t>(y - cy + r) * 1024 * reciprocal - (int64_t{1} << 26);
    const int64_t rowIndex = std::min<int64_t>(std::llabs(t) >> 16, 1024);
    int h = circle[rowIndex] * r;
    if (h <= 1023) continue;
    h >>= 10;
    const int x0 = std::max(cx - h, left), x1 = std::min(cx + h, right - 1);
    if (x0 > x1) continue;
    const int32_t step = (1 << 26) / h;
    int32_t n = -(1 << 26) + (x0 - (cx - h)) * step;
    const int px = x0 - cx, py = y - cy;
    int32_t ax = m[0].x * px + m[0].y * py;
    int32_t ay = m[1].x * px + m[1].y * py;
    int32_t az = m[2].x * px + m[2].y * py;

    // in half resolution the row pair may start above the clip: draw into its lower row then
    const int fullY = y << shift;
    const int drawnY = fullY >= area.top ? fullY : fullY + 1;
    if (drawnY >= area.bottom || drawnY >= fullHeight) continue;
    WORD* out = target.Row16(drawnY);
    for (int x = x0; x <= x1; ++x, n += step) {
      const int depth = (h * circle[std::min(std::abs(n) >> 16, 1024)]) >> 10;
      const int32_t wx = (ax + m[0].z * depth) >> 15;
      const int32_t wy = (ay + m[1].z * depth) >> 15;
      const int32_t wz = (az + m[2].z * depth) >> 15;
      ax += m[0].x;
      ay += m[1].x;
      az += m[2].x;
      const int32_t bx = std::abs(wx), by = std::abs(wy), bz = std::abs(wz);
      int face, tu, tv;
      if (bx >= by && bx >= bz) {
        face = wx < 0 ? kFaceWest : kFaceEast;
        tu = lookup.Tangent(wx < 0 ? wz : -wz, bx);
        tv = lookup.Tangent(wy, bx);
      } else if (by >= bz) {
        face = wy >= 0 ? kFaceSouth : kFaceNorth;
        tu = lookup.Tangent(-wz, by);
        tv = lookup.Tangent(-wx, by);
      } else {
        face = wz < 0 ? kFaceBack : kFaceFront;
        tu = lookup.Tangent(wz < 0 ? -wx : wx, bz);
        tv = lookup.Tangent(wy, bz);
      }
      WORD pixel = texRows[(faceSize + tv) >> 1][face * faceSize + ((faceSize + tu) >> 1)];
      if (night.on) pixel = night.Apply(pixel, wx, wy, wz);
      if (!half) {
        out[x] = pixel;
      } else {
        const int fx = x << 1;
        if (fx >= area.left && fx < area.right) out[fx] = pixel;
        if (fx + 1 >= area.left && fx + 1 < area.right) out[fx + 1] = pixel;
      }
    }
    if (half && drawnY == fullY && fullY + 1 < area.bottom) {
      const int from = std::max<int>(x0 << 1, area.left);
      const int to = std::min<int>((x1 << 1) + 2, area.right);
      if (to > from)
        std::memcpy(target.Row16(fullY + 1) + from, out + from, static_cast<size_t>(to - from) * 2);
    }
  }
  return true;
}

}  // namespace qor::globe
