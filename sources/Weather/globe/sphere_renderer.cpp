// The textured sphere, one scanline at a time: the circle table gives each row's half-width and
// each pixel's depth, the world point advances by one matrix column per pixel, and the face
// table turns the two minor coordinates into texel offsets without a division. What each pixel
// shows is kept as a map while the view stands, so another surface on the same view (the next
// weather frame) only looks its texels up.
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

bool SameMatrix(const GlobeMatrix& a, const GlobeMatrix& b) {
  return a.m[0] == b.m[0] && a.m[1] == b.m[1] && a.m[2] == b.m[2];
}

// Works out, pixel by pixel, which texel the sphere shows there (and the world point, when the
// night is shaded), into `map`, whose storage is reused: while the globe turns every frame makes
// the map anew, and growing its arrays one pixel at a time cost half the frame. The arrays are
// sized once for the most the circle can hold and written through pointers. Each row is handed
// to `rowDone` as soon as it is worked out, while its entries are still in the cache.
template <class RowDone>
void MakeMap(SphereMap* map, const GlobeView& view, const CBitmapBuffer& target, const RECT& area, bool world,
             RowDone rowDone) {
  map->matrix = view.matrix;
  map->centreX = view.centreX, map->centreY = view.centreY, map->radius = view.radius;
  map->faceExponent = view.faceExponent;
  map->targetWidth = target.GetWidth(), map->targetHeight = target.GetHeight();
  map->halfResolution = view.halfResolution;
  map->world = world;
  map->area = area;

  const int fullHeight = target.GetHeight();
  const bool half = view.halfResolution;
  const int shift = half ? 1 : 0;
  // in rendering units; a half pixel stands for a 2 x 2 block that may straddle the clip
  const int left = area.left >> shift, top = area.top >> shift;
  const int right = (area.right + shift) >> shift, bottom = (area.bottom + shift) >> shift;
  const int r = view.radius, cx = view.centreX, cy = view.centreY;
  const int64_t reciprocal = view.reciprocal;
  const uint16_t* circle = CircleTable();
  const int faceSize = 1 << view.faceExponent;
  const SurfaceLookup lookup{view.faceTable.data(), view.faceRowExponent, view.faceMajorMin,
                             view.faceMinorLimit - 1, (1 << view.faceRowExponent) - 1, faceSize};

  const GlobeVector* m = view.matrix.m;
  const int yFirst = std::max(cy - r, top), yLast = std::min(cy + r, bottom - 1);
  // At most one row per rendering row and 2r + 1 pixels in each, within the clip.
  const size_t rowsAtMost = yLast >= yFirst ? static_cast<size_t>(yLast - yFirst + 1) : 0;
  const size_t widthAtMost = static_cast<size_t>(std::max(0, std::min(2 * r + 1, right - left)));
  map->rows.clear();
  map->rows.reserve(rowsAtMost);
  map->texels.resize(rowsAtMost * widthAtMost);
  map->points.resize(world ? 3 * rowsAtMost * widthAtMost : 0);
  uint32_t* texelOut = map->texels.data();
  int16_t* pointOut = map->points.data();
  for (int y = yFirst; y <= yLast; ++y) {
    const int64_t t = static_cast<int64_t>(y - cy + r) * 1024 * reciprocal - (int64_t{1} << 26);
    const int64_t rowIndex = std::min<int64_t>(std::llabs(t) >> 16, 1024);
    int h = circle[rowIndex] * r;
    if (h <= 1023) continue;
    h >>= 10;
    const int x0 = std::max(cx - h, left), x1 = std::min(cx + h, right - 1);
    if (x0 > x1) continue;
    // in half resolution the row pair may start above the clip: draw into its lower row then
    const int fullY = y << shift;
    const int drawnY = fullY >= area.top ? fullY : fullY + 1;
    if (drawnY >= area.bottom || drawnY >= fullHeight) continue;
    map->rows.push_back(SphereMap::Row{drawnY, x0, x1, half && drawnY == fullY && fullY + 1 < area.bottom,
                                       static_cast<size_t>(texelOut - map->texels.data())});
    const int32_t step = (1 << 26) / h;
    int32_t n = -(1 << 26) + (x0 - (cx - h)) * step;
    const int px = x0 - cx, py = y - cy;
    int32_t ax = m[0].x * px + m[0].y * py;
    int32_t ay = m[1].x * px + m[1].y * py;
    int32_t az = m[2].x * px + m[2].y * py;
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
      const uint32_t row = static_cast<uint32_t>((faceSize + tv) >> 1);
      const uint32_t column = static_cast<uint32_t>(face * faceSize + ((faceSize + tu) >> 1));
      *texelOut++ = row << 16 | column;
      if (world) {
        pointOut[0] = static_cast<int16_t>(wx);
        pointOut[1] = static_cast<int16_t>(wy);
        pointOut[2] = static_cast<int16_t>(wz);
        pointOut += 3;
      }
    }
    rowDone(map->rows.back(), map->texels.data(), map->points.data());
  }
  // Sized down to what was written; the capacity stays for the next frame.
  map->texels.resize(static_cast<size_t>(texelOut - map->texels.data()));
  if (world) map->points.resize(3 * map->texels.size());
}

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
  const int r = view.radius;
  if (r <= 0 || view.reciprocal == 0) return true;
  const int faceSize = 1 << view.faceExponent;
  // Texel rows and columns are kept in 16 bits each, world points in 16 bits.
  if (6 * faceSize > 0xFFFF || r > 0x3FFF) return false;

  NightShade night;
  if (view.night && !(view.sun == GlobeVector{})) {
    night.on = true;
    night.sx = view.sun.x;
    night.sy = view.sun.y;
    night.sz = view.sun.z;
    night.band = static_cast<int64_t>(r) * 4096;
    night.reciprocal = view.reciprocal;
  }

  std::vector<const WORD*> texRows(faceSize);
  for (int i = 0; i < faceSize; ++i) texRows[i] = texture.Row16(i);
  const bool half = view.halfResolution;
  const auto drawRow = [&](const SphereMap::Row& row, const uint32_t* texels, const int16_t* points) {
    WORD* out = target.Row16(row.drawnY);
    const uint32_t* texel = texels + row.first;
    const int16_t* point = night.on ? points + 3 * row.first : nullptr;
    for (int x = row.x0; x <= row.x1; ++x, ++texel) {
      WORD pixel = texRows[*texel >> 16][*texel & 0xFFFF];
      if (night.on) {
        pixel = night.Apply(pixel, point[0], point[1], point[2]);
        point += 3;
      }
      if (!half) {
        out[x] = pixel;
      } else {
        const int fx = x << 1;
        if (fx >= area.left && fx < area.right) out[fx] = pixel;
        if (fx + 1 >= area.left && fx + 1 < area.right) out[fx + 1] = pixel;
      }
    }
    if (row.duplicate) {
      const int from = std::max<int>(row.x0 << 1, area.left);
      const int to = std::min<int>((row.x1 << 1) + 2, area.right);
      if (to > from)
        std::memcpy(target.Row16(row.drawnY + 1) + from, out + from, static_cast<size_t>(to - from) * 2);
    }
  };

  // The sphere is worked out again only when the view moved (or the frame, the clip or the
  // surface's face size changed), and then drawn row by row as it is worked out; otherwise the
  // kept map gives each pixel its texel.
  const SphereMap* kept = view.sphereMap.get();
  if (!kept || !SameMatrix(kept->matrix, view.matrix) || kept->centreX != view.centreX ||
      kept->centreY != view.centreY || kept->radius != r || kept->faceExponent != view.faceExponent ||
      kept->targetWidth != fullWidth || kept->targetHeight != fullHeight ||
      kept->halfResolution != view.halfResolution || (night.on && !kept->world) || kept->area.left != area.left ||
      kept->area.top != area.top || kept->area.right != area.right || kept->area.bottom != area.bottom) {
    // The kept map is made again in place unless someone else still holds it.
    // (Every map is made here as a writable one; the view hands it out read-only.)
    std::shared_ptr<SphereMap> map =
        view.sphereMap.use_count() == 1 ? std::const_pointer_cast<SphereMap>(view.sphereMap) : nullptr;
    view.sphereMap.reset();
    if (!map) map = std::make_shared<SphereMap>();
    MakeMap(map.get(), view, target, area, night.on, drawRow);
    view.sphereMap = std::move(map);
    return true;
  }
  for (const SphereMap::Row& row : kept->rows) drawRow(row, kept->texels.data(), kept->points.data());
  return true;
}

}  // namespace qor::globe
