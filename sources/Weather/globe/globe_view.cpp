/*
 * Free functions that keep a GlobeView consistent. The geometry setters store the full-resolution
 * centre and radius and derive the working values from them, and they rebuild the face table when
 * the radius, the resolution or the face size changes. The orientation matrix and its transpose
 * are always updated together. Projection, screen-to-sphere mapping and dragging all go through
 * them.
 */
#include "globe_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qor::globe {

namespace {

void ApplyGeometry(GlobeView& view) {
  // Halving is a right shift, so a full centre of 121 and radius 101 give 60 and 50, while the
  // full values stay for switching back.
  const int shift = view.halfResolution ? 1 : 0;
  view.centreX = view.fullCentreX >> shift;
  view.centreY = view.fullCentreY >> shift;
  view.radius = view.fullRadius >> shift;
  view.reciprocal = view.radius > 0 ? 65536 / view.radius : 0;
}

// The table depends on the radius and the face size; both must be known.
void BuildFaceTable(GlobeView& view) {
  view.faceTable.clear();
  view.faceMajorMin = view.faceMinorLimit = view.faceRowExponent = 0;
  const int r = view.radius;
  const int faceSize = view.texture ? (1 << view.faceExponent) : 0;
  view.faceTableSize = faceSize;
  if (r <= 0 || faceSize == 0) return;
  const uint32_t r2 = static_cast<uint32_t>(r) * static_cast<uint32_t>(r);
  // For r = 100 the minor limit is IntSqrt(5000) + 5 = 75 and the major minimum is IntSqrt(3333) -
  // 5 = 52.
  view.faceMinorLimit = static_cast<int>(IntSqrt(r2 / 2)) + 5;
  // a major value below 1 would divide by zero; such points lie inside the sphere anyway
  view.faceMajorMin = std::max(1, static_cast<int>(IntSqrt(r2 / 3)) - 5);
  // Rows are the smallest power of two wider than the span: 100 - 52 + 5 = 53 gives exponent 6, 64
  // columns.
  const int span = r - view.faceMajorMin + 5;
  int exponent = 0;
  if (span >= 1)
    while ((1 << exponent) <= span) ++exponent;
  view.faceRowExponent = exponent;
  const int columns = 1 << exponent;
  // one spare entry past the last: the wide pixel loop reads 32 bits at a 16-bit entry
  view.faceTable.assign((static_cast<size_t>(view.faceMinorLimit) << exponent) + 1, 0);
  for (int minor = 0; minor < view.faceMinorLimit; ++minor) {
    uint16_t* row = &view.faceTable[static_cast<size_t>(minor) << exponent];
    for (int major = view.faceMajorMin; major <= r + 4 && major - view.faceMajorMin < columns;
         ++major) {
      // past 45 degrees a minor value never occurs with this major; keep it inside the face
      const int value = std::min(minor, major) * (faceSize - 1) / major;
      // With face size 256, minor 30 and major 60, the entry is 30 * 255 / 60 = 127.
      row[major - view.faceMajorMin] = static_cast<uint16_t>(value);
    }
  }
}

}  // namespace

void SetRadius(GlobeView& view, int radius) {
  radius = std::max(0, radius);
  // A cleared table is rebuilt even at the same radius, and a negative radius becomes 0.
  if (radius == view.fullRadius && !view.faceTable.empty()) return;
  view.fullRadius = radius;
  ApplyGeometry(view);
  BuildFaceTable(view);
}

void SetCentre(GlobeView& view, int x, int y) {
  view.fullCentreX = x;
  view.fullCentreY = y;
  ApplyGeometry(view);
}

bool SetHalfResolution(GlobeView& view, bool on) {
  if (view.halfResolution == on) return false;
  view.halfResolution = on;
  ApplyGeometry(view);
  BuildFaceTable(view);
  return true;
}

bool IsAcceptedSurface(int width, int height, int bpp, int* exponent) {
  // For example, 1536x256 at 16 bpp passes with exponent 8.
  if (bpp != 16 || height <= 0 || width != 6 * height || (height & (height - 1)) != 0) return false;
  if (exponent != nullptr) {
    int n = 0;
    while ((1 << n) < height) ++n;
    *exponent = n;
  }
  return true;
}

bool BindTexture(GlobeView& view, CBitmapBufferPtr texture) {
  int exponent = 0;
  if (!texture || texture->IsEmpty() ||
      !IsAcceptedSurface(texture->GetWidth(), texture->GetHeight(), texture->GetBpp(), &exponent)) {
    view.texture.reset();
    view.faceExponent = 0;
    view.faceTable.clear();
    return false;
  }
  // A new surface of the same face size reuses the existing table.
  const bool sizeChanged = !view.texture || exponent != view.faceExponent;
  view.texture = std::move(texture);
  view.faceExponent = exponent;
  if (sizeChanged || view.faceTable.empty()) BuildFaceTable(view);
  return true;
}

void SetViewMatrix(GlobeView& view, const GlobeMatrix& m) {
  view.matrix = m;
  view.transposed = m.Transposed();
}

void RotateView(GlobeView& view, int axis, int32_t angle) {
  RotateAboutAxis(view.matrix, axis, angle);
  view.transposed = view.matrix.Transposed();
}

void SetViewLatLon(GlobeView& view, int32_t latitude, int32_t longitude) {
  SetViewMatrix(view, GlobeMatrix{});
  RotateView(view, 1, longitude);
  RotateView(view, 0, -latitude);
}

GlobeVector GetViewCentre(const GlobeView& view) {
  return MatrixTimesVector(view.matrix, {0, 0, kOne});
}

int32_t GetViewRoll(const GlobeView& view) {
  const GlobeVector u = MatrixTimesVector(view.transposed, {0, kOne, 0});
  return static_cast<int32_t>(std::atan2(static_cast<double>(u.x), static_cast<double>(u.y)) *
                              32768.0);
}

int32_t GetViewTilt(const GlobeView& view) {
  const GlobeVector u = MatrixTimesVector(view.transposed, {0, 0, kOne});
  int32_t tilt = static_cast<int32_t>(
      std::atan2(static_cast<double>(u.y), static_cast<double>(u.z)) * 32768.0);
  if (tilt >= kHalfPi) tilt -= kPi;
  else if (tilt < -kHalfPi) tilt += kPi;
  return tilt;
}

bool ProjectVector(const GlobeView& view, const GlobeVector& v, POINT& point) {
  const GlobeVector s = MatrixTimesVector(view.transposed, v);
  // Negative z faces away from the viewer.
  if (s.z < 0) return false;
  int x = view.centreX + MulQ15(view.radius, s.x);
  int y = view.centreY + MulQ15(view.radius, s.y);
  // Doubling back to full-resolution pixels makes the result always even.
  if (view.halfResolution) {
    x *= 2;
    y *= 2;
  }
  point.x = x;
  point.y = y;
  return true;
}

bool ProjectToScreen(const GlobeView& view, int32_t latitude, int32_t longitude, POINT& point) {
  return ProjectVector(view, LatLonToVector(latitude, longitude), point);
}

bool ScreenToSphere(const GlobeView& view, int x, int y, GlobeVector& v) {
  if (view.halfResolution) {
    x /= 2;
    y /= 2;
  }
  int64_t dx = x - view.centreX, dy = y - view.centreY;
  const int64_t r = view.radius;
  const int64_t d2 = dx * dx + dy * dy;
  if (d2 > r * r) {
    const int64_t length = IntSqrt(static_cast<uint32_t>(std::min<int64_t>(d2, 0xFFFFFFFF)));
    if (length == 0) return false;
    dx = dx * r / length;
    dy = dy * r / length;
  }
  // Works at 16x scale: l = sqrt(256r² - (16dy)²), then z = sqrt(l² - (16dx)²). For r = 50, dx =
  // 30, dy = 0 this gives l = 800 and z = 640, so (480, 0, 640) normalises to 0.6, 0, 0.8.
  const int64_t h = std::max<int64_t>(0, r * r * 256 - (16 * dy) * (16 * dy));
  const int64_t l = IntSqrt(static_cast<uint32_t>(std::min<int64_t>(h, 0xFFFFFFFF)));
  // l is zero when |dy| reaches r or r is 0, and the call fails there.
  if (l == 0) return false;
  const int64_t z2 = std::max<int64_t>(0, l * l - (16 * dx) * (16 * dx));
  const int32_t z = static_cast<int32_t>(IntSqrt(static_cast<uint32_t>(std::min<int64_t>(z2, 0xFFFFFFFF))));
  v = Normalize({static_cast<int32_t>(16 * dx), static_cast<int32_t>(16 * dy), z});
  return true;
}

void BeginDrag(GlobeView& view, int x, int y) {
  GlobeVector anchor;
  // A press off the sphere leaves a zero anchor, and DragTo then refuses every move until the next
  // BeginDrag.
  view.dragAnchor = ScreenToSphere(view, x, y, anchor) ? anchor : GlobeVector{};
  view.dragMatrix = view.matrix;
}

bool DragTo(GlobeView& view, int x, int y) {
  GlobeVector v;
  if (!ScreenToSphere(view, x, y, v) || view.dragAnchor == GlobeVector{}) return false;
  // Moves with no component differing by more than 326 leave the view as it is.
  if (MaxAbsComponent(Sub(view.dragAnchor, v)) <= 326) return false;
  const GlobeVector k = Normalize(Cross(v, view.dragAnchor));
  if (k == GlobeVector{}) return false;
  const int64_t c = Dot(v, view.dragAnchor);
  const int32_t s =
      static_cast<int32_t>(IntSqrt(static_cast<uint32_t>(std::max<int64_t>(0, (int64_t{1} << 30) - c * c))));
  // The turn is applied to the matrix saved at BeginDrag, not the current one, so errors do not
  // pile up across moves. Each row keeps its part along k and turns its perpendicular part by c
  // and s.
  GlobeMatrix m = view.dragMatrix;
  for (GlobeVector& p : m.m) {
    const GlobeVector proj = Scale(k, Dot(p, k));
    const GlobeVector perp = Sub(p, proj);
    p = Add(Add(proj, Scale(perp, static_cast<int32_t>(c))), Scale(Cross(perp, k), s));
  }
  Orthonormalize(m);
  SetViewMatrix(view, m);
  return true;
}

}  // namespace qor::globe
