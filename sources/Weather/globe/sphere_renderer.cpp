// The textured sphere, one scanline at a time: the circle table gives each row's half-width and
// each pixel's depth, the world point advances by one matrix column per pixel, and the face
// table turns the two minor coordinates into texel offsets without a division. What each pixel
// shows is kept as a map while the view stands, so another surface on the same view (the next
// weather frame) only looks its texels up.
#include "globe_view.h"
#include "sphere_rows.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace qor::globe {

namespace {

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
             ptrdiff_t pitch, RowDone rowDone) {
  map->matrix = view.matrix;
  map->centreX = view.centreX, map->centreY = view.centreY, map->radius = view.radius;
  map->faceExponent = view.faceExponent;
  map->texturePitch = pitch;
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
  const GlobeVector* m = view.matrix.m;
  const RowWalk walk{m[0].x, m[0].y, m[0].z, m[1].x, m[1].y, m[1].z, m[2].x, m[2].y, m[2].z, circle,
                     FaceLookup{view.faceTable.data(), view.faceRowExponent, view.faceMajorMin,
                                view.faceMinorLimit - 1, (1 << view.faceRowExponent) - 1},
                     view.faceExponent, static_cast<int32_t>(pitch)};

  const int yFirst = std::max(cy - r, top), yLast = std::min(cy + r, bottom - 1);
  // At most one row per rendering row and 2r + 1 pixels in each, within the clip.
  const size_t rowsAtMost = yLast >= yFirst ? static_cast<size_t>(yLast - yFirst + 1) : 0;
  const size_t widthAtMost = static_cast<size_t>(std::max(0, std::min(2 * r + 1, right - left)));
  map->rows.clear();
  map->rows.reserve(rowsAtMost);
  map->texels.resize(rowsAtMost * widthAtMost);
  for (std::vector<int16_t>* plane : {&map->pointX, &map->pointY, &map->pointZ})
    plane->resize(world ? rowsAtMost * widthAtMost : 0);
  size_t used = 0;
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
    map->rows.push_back(SphereMap::Row{drawnY, x0, x1, half && drawnY == fullY && fullY + 1 < area.bottom, used});
    const int32_t step = (1 << 26) / h;
    const int32_t n = -(1 << 26) + (x0 - (cx - h)) * step;
    const int count = x1 - x0 + 1;
    int32_t* texels = map->texels.data() + used;
    const WorldPlanes points = world ? WorldPlanes{map->pointX.data() + used, map->pointY.data() + used,
                                                   map->pointZ.data() + used}
                                     : WorldPlanes{nullptr, nullptr, nullptr};
    if (!WorkOutRowWide(walk, h, count, x0 - cx, y - cy, n, step, texels, points))
      WorkOutRow(walk, h, count, x0 - cx, y - cy, n, step, texels, points);
    used += static_cast<size_t>(count);
    rowDone(map->rows.back(), *map);
  }
  // Sized down to what was written; the capacity stays for the next frame.
  map->texels.resize(used);
  if (world)
    for (std::vector<int16_t>* plane : {&map->pointX, &map->pointY, &map->pointZ}) plane->resize(used);
}

// A half-resolution row of the map: each pixel drawn as a pair inside the clip's columns.
void DrawHalfRow(const SphereMap::Row& row, const SphereMap& map, const WORD* surface, const NightShade& night,
                 const RECT& area, WORD* out) {
  const int32_t* texels = map.texels.data() + row.first;
  for (int i = 0; i <= row.x1 - row.x0; ++i) {
    WORD pixel = surface[texels[i]];
    if (night.on) {
      const size_t k = row.first + static_cast<size_t>(i);
      pixel = night.Apply(pixel, map.pointX[k], map.pointY[k], map.pointZ[k]);
    }
    const int fx = (row.x0 + i) << 1;
    if (fx >= area.left && fx < area.right) out[fx] = pixel;
    if (fx + 1 >= area.left && fx + 1 < area.right) out[fx + 1] = pixel;
  }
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
  // Texels are kept as 32-bit offsets, world points in 16 bits.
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

  // Texels are reached from the first surface row by a signed offset, whichever way up the
  // surface is stored.
  const WORD* surface = texture.Row16(0);
  const ptrdiff_t pitch = faceSize > 1 ? texture.Row16(1) - surface : 0;
  // The texel highest in memory: the wide loop reads 32 bits at a texel and must not pass it.
  const int32_t lastTexel =
      static_cast<int32_t>(pitch > 0 ? (faceSize - 1) * pitch + 6 * faceSize - 1 : 6 * faceSize - 1);
  const bool half = view.halfResolution;
  const auto drawRow = [&](const SphereMap::Row& row, const SphereMap& map) {
    WORD* out = target.Row16(row.drawnY);
    if (half) {
      DrawHalfRow(row, map, surface, night, area, out);
    } else {
      const int count = row.x1 - row.x0 + 1;
      const int32_t* texels = map.texels.data() + row.first;
      const int16_t* xs = night.on ? map.pointX.data() + row.first : nullptr;
      const int16_t* ys = night.on ? map.pointY.data() + row.first : nullptr;
      const int16_t* zs = night.on ? map.pointZ.data() + row.first : nullptr;
      if (!DrawRowWide(texels, xs, ys, zs, count, surface, lastTexel, night, out + row.x0))
        DrawRow(texels, xs, ys, zs, count, surface, night, out + row.x0);
    }
    if (row.duplicate) {
      const int from = std::max<int>(row.x0 << 1, area.left);
      const int to = std::min<int>((row.x1 << 1) + 2, area.right);
      if (to > from)
        std::memcpy(target.Row16(row.drawnY + 1) + from, out + from, static_cast<size_t>(to - from) * 2);
    }
  };

  // The sphere is worked out again only when the view moved (or the frame, the clip, the
  // surface's face size or its row pitch changed), and then drawn row by row as it is worked out;
  // otherwise the kept map gives each pixel its texel.
  const SphereMap* kept = view.sphereMap.get();
  if (!kept || !SameMatrix(kept->matrix, view.matrix) || kept->centreX != view.centreX ||
      kept->centreY != view.centreY || kept->radius != r || kept->faceExponent != view.faceExponent ||
      kept->texturePitch != pitch || kept->targetWidth != fullWidth || kept->targetHeight != fullHeight ||
      kept->halfResolution != view.halfResolution || (night.on && !kept->world) || kept->area.left != area.left ||
      kept->area.top != area.top || kept->area.right != area.right || kept->area.bottom != area.bottom) {
    // The kept map is made again in place unless someone else still holds it.
    // (Every map is made here as a writable one; the view hands it out read-only.)
    std::shared_ptr<SphereMap> map =
        view.sphereMap.use_count() == 1 ? std::const_pointer_cast<SphereMap>(view.sphereMap) : nullptr;
    view.sphereMap.reset();
    if (!map) map = std::make_shared<SphereMap>();
    MakeMap(map.get(), view, target, area, night.on, pitch, drawRow);
    view.sphereMap = std::move(map);
    return true;
  }
  for (const SphereMap::Row& row : kept->rows) drawRow(row, *kept);
  return true;
}

}  // namespace qor::globe
