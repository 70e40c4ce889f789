/*
 * Implements the Q15 fixed-point vector, matrix and angle arithmetic. Products are widened to 64
 * bits and shifted right by 15, while trigonometry goes through double and is truncated back
 * toward zero. After each rotation, matrices are made orthonormal again by rebuilding their rows
 * with cross products. GreatCirclePath fills a point array by turning the start vector about the
 * axis that is perpendicular to both ends.
 */
#include "globe_math.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace qor::globe {

namespace {

// The cast truncates toward zero, so a negative result rounds up in value.
int32_t Truncate(double value) { return static_cast<int32_t>(value); }

}  // namespace

// Column j of this matrix becomes row j of the result.
GlobeMatrix GlobeMatrix::Transposed() const {
  GlobeMatrix t;
  t.m[0] = {m[0].x, m[1].x, m[2].x};
  t.m[1] = {m[0].y, m[1].y, m[2].y};
  t.m[2] = {m[0].z, m[1].z, m[2].z};
  return t;
}

// FixedSin(kHalfPi) computes just under 32768 and truncates it to 32767, so the fixed unit is not
// reached exactly.
int32_t FixedSin(int32_t angle) { return Truncate(std::sin(angle / 32768.0) * 32768.0); }
int32_t FixedCos(int32_t angle) { return Truncate(std::cos(angle / 32768.0) * 32768.0); }

uint32_t IntSqrt(uint32_t value) {
  uint32_t root = 0;
  // Each result bit is tried from 0x8000 down and kept when its square still fits, so the result
  // stays below 65536; for example, IntSqrt(10) gives 3.
  for (uint32_t bit = 0x8000; bit != 0; bit >>= 1) {
    const uint32_t trial = root | bit;
    if (static_cast<uint64_t>(trial) * trial <= value) root = trial;
  }
  return root;
}

int32_t VectorLength(const GlobeVector& v) {
  const uint64_t sum = static_cast<uint64_t>(static_cast<int64_t>(v.x) * v.x) +
                       static_cast<uint64_t>(static_cast<int64_t>(v.y) * v.y) +
                       static_cast<uint64_t>(static_cast<int64_t>(v.z) * v.z);
  // Taking the root of sum/16 and multiplying by 4 keeps the argument within 32 bits. For example,
  // (32768,0,0) gives 2^26, root 8192 and length 32768. The two low bits of the length are lost.
  const uint64_t quarter = std::min<uint64_t>(sum >> 4, 0xFFFFFFFFu);
  return static_cast<int32_t>(IntSqrt(static_cast<uint32_t>(quarter)) << 2);
}

GlobeVector Normalize(const GlobeVector& v) {
  const int64_t length = VectorLength(v);
  if (length == 0) return {};
  return {static_cast<int32_t>((static_cast<int64_t>(v.x) << 15) / length),
          static_cast<int32_t>((static_cast<int64_t>(v.y) << 15) / length),
          static_cast<int32_t>((static_cast<int64_t>(v.z) << 15) / length)};
}

GlobeVector Cross(const GlobeVector& a, const GlobeVector& b) {
  auto term = [](int32_t p, int32_t q, int32_t r, int32_t s) {
    // Each product of two Q15 values is Q30, so the shift brings the difference back to Q15.
    return static_cast<int32_t>((static_cast<int64_t>(p) * q - static_cast<int64_t>(r) * s) >> 15);
  };
  return {term(a.y, b.z, a.z, b.y), term(a.z, b.x, a.x, b.z), term(a.x, b.y, a.y, b.x)};
}

int32_t Dot(const GlobeVector& a, const GlobeVector& b) {
  const int64_t sum = static_cast<int64_t>(a.x) * b.x + static_cast<int64_t>(a.y) * b.y +
                      static_cast<int64_t>(a.z) * b.z;
  return static_cast<int32_t>(sum >> 15);
}

GlobeVector Scale(const GlobeVector& v, int32_t factor) {
  return {MulQ15(v.x, factor), MulQ15(v.y, factor), MulQ15(v.z, factor)};
}
GlobeVector Add(const GlobeVector& a, const GlobeVector& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
GlobeVector Sub(const GlobeVector& a, const GlobeVector& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
GlobeVector MatrixTimesVector(const GlobeMatrix& m, const GlobeVector& v) {
  return {Dot(m.m[0], v), Dot(m.m[1], v), Dot(m.m[2], v)};
}
int32_t MaxAbsComponent(const GlobeVector& v) {
  return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
}

void RotatePair(int32_t& p, int32_t& q, int32_t angle) {
  const int64_t c = FixedCos(angle), s = FixedSin(angle);
  // c and s are 64-bit, so p*c and q*s are formed without 32-bit overflow.
  const int32_t np = static_cast<int32_t>((p * c - q * s) >> 15);
  const int32_t nq = static_cast<int32_t>((q * c + p * s) >> 15);
  p = np;
  q = nq;
}

void RotateAboutAxis(GlobeMatrix& m, int axis, int32_t angle) {
  for (GlobeVector& row : m.m) {
    int32_t* c[3] = {&row.x, &row.y, &row.z};
    switch (axis) {
      case 0: RotatePair(*c[1], *c[2], angle); break;
      case 1: RotatePair(*c[0], *c[2], angle); break;
      default: RotatePair(*c[0], *c[1], angle); break;
    }
  }
  // Orthonormalising after every rotation stops truncation errors from building up in the rows.
  Orthonormalize(m);
}

void Orthonormalize(GlobeMatrix& m) {
  // Row 1 keeps its direction. Row 2 is rebuilt at right angles to rows 0 and 1, then row 0 at
  // right angles to rows 1 and 2.
  m.m[2] = Cross(m.m[0], m.m[1]);
  m.m[0] = Cross(m.m[1], m.m[2]);
  for (GlobeVector& row : m.m) row = Normalize(row);
}

GlobeVector LatLonToVector(int32_t latitude, int32_t longitude) {
  const int32_t cosLat = FixedCos(latitude);
  // Positive latitude moves the point toward -y, which is north. Longitude 0 faces +z, toward the
  // viewer, and positive longitudes turn toward +x.
  return Normalize({MulQ15(cosLat, FixedSin(longitude)), -FixedSin(latitude),
                    MulQ15(cosLat, FixedCos(longitude))});
}

void VectorToLatLon(const GlobeVector& v, int32_t& latitude, int32_t& longitude) {
  const GlobeVector n = Normalize(v);
  if (n == GlobeVector{}) {
    latitude = longitude = 0;
    return;
  }
  // Clamping keeps asin within its domain when rounding pushes the normalised component past 1.
  const double y = std::clamp(n.y / 32768.0, -1.0, 1.0);
  latitude = Truncate(-std::asin(y) * 32768.0);
  longitude = Truncate(std::atan2(static_cast<double>(n.x), static_cast<double>(n.z)) * 32768.0);
}

bool GreatCirclePath(const GlobeVector& from, const GlobeVector& to, GlobeVector* points,
                     int count, int32_t& angle) {
  angle = 0;
  if (points == nullptr || count < 1) return false;
  points[0] = from;
  // The endpoints are written even when false is returned, with angle left at 0.
  if (count >= 2) points[count - 1] = to;
  const GlobeVector axis = Normalize(Cross(from, to));
  if (axis == GlobeVector{}) return false;
  const int64_t c = Dot(from, to);
  // c is the Q15 cosine of the arc, and s is its sine, taken from 1 minus c squared in Q30. atan2
  // then gives the arc in radians, which is scaled to Q15 by kPi over pi.
  const int64_t s = IntSqrt(static_cast<uint32_t>(std::max<int64_t>(0, (int64_t{1} << 30) - c * c)));
  angle = Truncate(std::atan2(static_cast<double>(s), static_cast<double>(c)) * 102944.0 / M_PI);
  const GlobeVector side = Cross(from, axis);
  for (int i = 1; i <= count - 2; ++i) {
    // Point i lies at i/(count-1) of the arc, found by turning from toward to within the plane at
    // right angles to axis.
    const int32_t a = static_cast<int32_t>(static_cast<int64_t>(i) * angle / (count - 1));
    points[i] = Sub(Scale(from, FixedCos(a)), Scale(side, FixedSin(a)));
  }
  return true;
}

const uint16_t* CircleTable() {
  static const std::array<uint16_t, 1025> table = [] {
    std::array<uint16_t, 1025> t{};
    // 1048576 is 1024 squared, so entry 0 is 1024 and entry 1024 is 0. The table is built once, on
    // the first call.
    for (uint32_t i = 0; i <= 1024; ++i) t[i] = static_cast<uint16_t>(IntSqrt(1048576u - i * i));
    return t;
  }();
  return table.data();
}

}  // namespace qor::globe
