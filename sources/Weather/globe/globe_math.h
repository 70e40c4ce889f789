// Fixed-point geometry of the globe: Q15 numbers (32768 = 1.0), angles in Q15 radians
// (pi = 102944), three-component vectors and 3 x 3 matrices. Products are taken over 64 bits and
// shifted back, so nothing here needs floating point except the conversions of angles.
#pragma once

#include <cstdint>

namespace qor::globe {

constexpr int32_t kOne = 32768;
constexpr int32_t kPi = 102944;
constexpr int32_t kHalfPi = 51472;

// x to the screen's right, y downwards (north is -y), z towards the viewer.
struct GlobeVector {
  int32_t x = 0, y = 0, z = 0;
  bool operator==(const GlobeVector&) const = default;
};

// Rows m[0..2]; M v = (m0 . v, m1 . v, m2 . v).
struct GlobeMatrix {
  GlobeVector m[3] = {{kOne, 0, 0}, {0, kOne, 0}, {0, 0, kOne}};
  GlobeMatrix Transposed() const;
};

inline int32_t MulQ15(int32_t a, int32_t b) {
  return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 15);
}

int32_t FixedSin(int32_t angle);
int32_t FixedCos(int32_t angle);
// Largest s below 65536 with s x s <= value.
uint32_t IntSqrt(uint32_t value);
// Minutes of arc to a Q15 angle.
inline int32_t MinutesToAngle(int32_t minutes) {
  return static_cast<int32_t>(static_cast<int64_t>(minutes) * kPi / 10800);
}

int32_t VectorLength(const GlobeVector& v);
// A unit vector along v (each component << 15 / length); the zero vector for a zero length.
GlobeVector Normalize(const GlobeVector& v);
GlobeVector Cross(const GlobeVector& a, const GlobeVector& b);
int32_t Dot(const GlobeVector& a, const GlobeVector& b);
GlobeVector Scale(const GlobeVector& v, int32_t factor);
GlobeVector Add(const GlobeVector& a, const GlobeVector& b);
GlobeVector Sub(const GlobeVector& a, const GlobeVector& b);
GlobeVector MatrixTimesVector(const GlobeMatrix& m, const GlobeVector& v);
// Largest absolute component.
int32_t MaxAbsComponent(const GlobeVector& v);

void RotatePair(int32_t& p, int32_t& q, int32_t angle);
// Turns every row's two other columns (in ascending order) by the angle, then re-orthonormalises.
void RotateAboutAxis(GlobeMatrix& m, int axis, int32_t angle);
void Orthonormalize(GlobeMatrix& m);

GlobeVector LatLonToVector(int32_t latitude, int32_t longitude);
void VectorToLatLon(const GlobeVector& v, int32_t& latitude, int32_t& longitude);

// count points along the great circle from one unit vector to another, the first being from and
// the last to; angle receives the arc between them. False when the two are equal or opposite.
bool GreatCirclePath(const GlobeVector& from, const GlobeVector& to, GlobeVector* points,
                     int count, int32_t& angle);

// 1025 entries: entry i = floor(1024 x sqrt(1 - (i / 1024)^2)).
const uint16_t* CircleTable();

}  // namespace qor::globe
