// 16.16 fixed-point arithmetic of the 3-D transitions: products with 64-bit intermediates,
// table sine and cosine of angles in quarter turns, the easing cubic, and 4 x 4 matrices.
#pragma once

#include <cstdint>

namespace qor::layout::fixed {

using Fixed = int32_t;

constexpr Fixed kOne = 0x10000;
// Angles: 0x10000 is a quarter turn (90 degrees); only the low 18 bits count.
constexpr int32_t kQuarterTurn = 0x10000;
constexpr int32_t kHalfTurn = 0x20000;

constexpr Fixed FromInt(int value) { return static_cast<Fixed>(static_cast<uint32_t>(value) << 16); }
inline Fixed Mul(Fixed a, Fixed b) {
  return static_cast<Fixed>((static_cast<int64_t>(a) * b) >> 16);
}
// a x b / c with a 64-bit product; c must not be 0.
inline Fixed MulDiv(Fixed a, Fixed b, Fixed c) {
  return static_cast<Fixed>(static_cast<int64_t>(a) * b / c);
}

Fixed Sin(int32_t angle);
Fixed Cos(int32_t angle);

// from + (to - from) x H(t / D), H the cubic with H(0) = 0, H(1) = 1 and the slopes s0 / 16 at
// the start and s1 / 16 at the end (16, 16 is linear). t is clamped to 0..D.
Fixed Ease(int t, int duration, Fixed from, Fixed to, int s0, int s1);

// Row-major, translation in the fourth column; a vertex v becomes M v.
struct Matrix {
  Fixed m[4][4];

  static Matrix Identity();
  static Matrix Translation(Fixed x, Fixed y, Fixed z);
  static Matrix RotationX(int32_t angle);
  static Matrix RotationY(int32_t angle);

  // This matrix followed by the step (the step multiplies on the left).
  Matrix Then(const Matrix& step) const;
  void Apply(Fixed x, Fixed y, Fixed z, Fixed& ox, Fixed& oy, Fixed& oz) const;
};

}  // namespace qor::layout::fixed
