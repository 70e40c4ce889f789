/*
 * Fixed-point 16.16 maths: sine and cosine read from a quarter-wave table, a cubic easing curve,
 * and 4 by 4 affine matrices that compose and transform points. Angles run over 0x40000 units a
 * turn, one quarter being 0x10000.
 */
#include "fixed_point.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qor::layout::fixed {
namespace {

// Sine over a quarter turn in 256 steps, read with linear interpolation: the error stays below
// half a unit of the 16.16 result.
constexpr int kSteps = 256;
constexpr int kStepShift = 8;  // 0x10000 / kSteps = 1 << kStepShift

// 257 entries so the last step can interpolate up to the quarter turn; the table is built once, on
// the first call.
const std::array<int32_t, kSteps + 1>& QuarterSine() {
  static const std::array<int32_t, kSteps + 1> table = [] {
    std::array<int32_t, kSteps + 1> t{};
    for (int i = 0; i <= kSteps; ++i) {
      t[i] = static_cast<int32_t>(std::lround(std::sin(i * (M_PI / 2) / kSteps) * kOne));
    }
    return t;
  }();
  return table;
}

Fixed SineInQuarter(int32_t a) {  // 0 <= a <= 0x10000
  const auto& t = QuarterSine();
  // The top bits index a step and the low 8 bits weigh the next entry: a = 0x8080 lands halfway
  // between entries 128 and 129.
  const int i = a >> kStepShift;
  if (i >= kSteps) return t[kSteps];
  const int32_t frac = a & ((1 << kStepShift) - 1);
  return t[i] + static_cast<int32_t>(((t[i + 1] - t[i]) * frac) >> kStepShift);
}

}  // namespace

Fixed Sin(int32_t angle) {
  // Masking wraps any angle, negatives included, into one turn; the top two bits pick the
  // quadrant, which mirrors or negates the first quarter.
  const int32_t a = angle & 0x3FFFF;
  const int32_t r = a & 0xFFFF;
  switch (a >> 16) {
    case 0: return SineInQuarter(r);
    case 1: return SineInQuarter(kQuarterTurn - r);
    case 2: return -SineInQuarter(r);
    default: return -SineInQuarter(kQuarterTurn - r);
  }
}

Fixed Cos(int32_t angle) { return Sin(kQuarterTurn - angle); }

Fixed Ease(int t, int duration, Fixed from, Fixed to, int s0, int s1) {
  if (duration <= 0) return to;
  t = std::clamp(t, 0, duration);
  const int64_t s = (static_cast<int64_t>(t) << 16) / duration;
  const int64_t s2 = (s * s) >> 16;
  const int64_t s3 = (s2 * s) >> 16;
  // Cubic with end slopes s0 and s1 in sixteenths, 0 at the start and exactly 1 at the end; s0 =
  // s1 = 16 gives a straight line, s0 = s1 = 0 gives 3s² - 2s³.
  const int64_t h = ((s0 + s1 - 32) * s3 + (48 - 2 * s0 - s1) * s2 + s0 * s) / 16;
  return static_cast<Fixed>(from + ((static_cast<int64_t>(to) - from) * h >> 16));
}

Matrix Matrix::Identity() {
  Matrix r{};
  for (int i = 0; i < 4; ++i) r.m[i][i] = kOne;
  return r;
}

Matrix Matrix::Translation(Fixed x, Fixed y, Fixed z) {
  Matrix r = Identity();
  r.m[0][3] = x;
  r.m[1][3] = y;
  r.m[2][3] = z;
  return r;
}

Matrix Matrix::RotationX(int32_t angle) {
  const Fixed c = Cos(angle), s = Sin(angle);
  Matrix r = Identity();
  r.m[1][1] = c;
  r.m[1][2] = -s;
  r.m[2][1] = s;
  r.m[2][2] = c;
  return r;
}

Matrix Matrix::RotationY(int32_t angle) {
  const Fixed c = Cos(angle), s = Sin(angle);
  Matrix r = Identity();
  r.m[0][0] = c;
  r.m[0][2] = s;
  r.m[2][0] = -s;
  r.m[2][2] = c;
  return r;
}

// Returns step times this, so applying the result runs this matrix first and step after it.
Matrix Matrix::Then(const Matrix& step) const {
  Matrix r{};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      int64_t sum = 0;
      for (int k = 0; k < 4; ++k) sum += static_cast<int64_t>(step.m[i][k]) * m[k][j];
      r.m[i][j] = static_cast<Fixed>(sum >> 16);
    }
  }
  return r;
}

// The bottom row is not used: points are treated as affine, with the translation in column 3.
void Matrix::Apply(Fixed x, Fixed y, Fixed z, Fixed& ox, Fixed& oy, Fixed& oz) const {
  auto row = [&](int i) {
    return static_cast<Fixed>((static_cast<int64_t>(m[i][0]) * x + static_cast<int64_t>(m[i][1]) * y +
                               static_cast<int64_t>(m[i][2]) * z) >> 16) + m[i][3];
  };
  ox = row(0);
  oy = row(1);
  oz = row(2);
}

}  // namespace qor::layout::fixed
