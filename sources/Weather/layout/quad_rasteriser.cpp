#include "quad_rasteriser.h"

#include <algorithm>

namespace qor::layout {
namespace {

using fixed::Fixed;

// 1/z is kept as 2^40 / (z + distance): enough bits for the texture coordinates that are
// divided out of it, with room for the interpolation products.
constexpr int kInverseDepthShift = 40;
// A vertex closer to the eye than this (16 pixels) is refused rather than projected into
// numbers that overflow.
constexpr Fixed kNearestDepth = fixed::FromInt(16);
// Added to every texture coordinate: a coordinate that fixed-point rounding left a hair below a
// texel centre still lands on that texel.
constexpr Fixed kTexelBias = 0x80;

struct EdgePoint {
  Fixed x;
  int64_t uz, vz, iz;
};

// Pixel centres this close outside an edge (1/256 pixel) still count as inside, so that the
// rounding of the geometry does not drop the last column or row of a quad that fills the buffer.
constexpr int64_t kEdgeSlack = 0x100;

// value a + (b - a) x f, f a fraction of 2^32 (wide enough for texture coordinates over a
// thousand texels to come out within a small fraction of a texel).
inline int64_t Lerp(int64_t a, int64_t b, int64_t f) {
  return a + static_cast<int64_t>((static_cast<__int128>(b - a) * f) >> 32);
}
inline int64_t Fraction(int64_t numerator, int64_t denominator) {
  return static_cast<int64_t>((static_cast<__int128>(numerator) << 32) / denominator);
}

struct Texture {
  const WORD* row0;
  ptrdiff_t pitch;  // in pixels; negative for bottom-up pictures
  Fixed maxU, maxV;
  int lastX, lastY;

  explicit Texture(const CBitmapBuffer& picture)
      : row0(picture.Row16(0)),
        pitch(picture.GetHeight() > 1 ? picture.Row16(1) - picture.Row16(0) : 0),
        maxU(fixed::FromInt(picture.GetWidth() - 1)),
        maxV(fixed::FromInt(picture.GetHeight() - 1)),
        lastX(picture.GetWidth() - 1),
        lastY(picture.GetHeight() - 1) {}

  WORD At(int x, int y) const { return row0[y * pitch + x]; }
};

// The channels of an RGB565 pixel spread apart (blue bits 0-4, green 10-15, red 21-25) so that
// one multiplication by a weight up to 16 mixes all three.
constexpr uint32_t kSpreadMask = 0x3E0FC1F;
inline uint32_t Spread(WORD p) { return (p & 0x1Fu) | ((p & 0x7E0u) << 5) | ((p & 0xF800u) << 10); }
inline WORD Pack(uint32_t s) {
  return static_cast<WORD>((s & 0x1Fu) | ((s >> 5) & 0x7E0u) | ((s >> 10) & 0xF800u));
}
inline uint32_t Mix16(uint32_t a, uint32_t b, uint32_t weight) {
  return ((a * (16 - weight) + b * weight) >> 4) & kSpreadMask;
}

inline WORD Bilinear(const Texture& t, Fixed u, Fixed v) {
  const int x = u >> 16, y = v >> 16;
  const uint32_t fu = (u >> 12) & 15, fv = (v >> 12) & 15;
  const int x1 = std::min(x + 1, t.lastX), y1 = std::min(y + 1, t.lastY);
  const WORD* r0 = t.row0 + y * t.pitch;
  const WORD* r1 = t.row0 + y1 * t.pitch;
  const uint32_t top = Mix16(Spread(r0[x]), Spread(r0[x1]), fu);
  const uint32_t bottom = Mix16(Spread(r1[x]), Spread(r1[x1]), fu);
  return Pack(Mix16(top, bottom, fv));
}

// Texture coordinates at screen x on a span: linear in x for u/z, v/z and 1/z, then divided.
struct SpanEnds {
  EdgePoint left, right;

  void TexelAt(Fixed x, const Texture& t, Fixed& u, Fixed& v) const {
    int64_t uz = left.uz, vz = left.vz, iz = left.iz;
    const int64_t width = static_cast<int64_t>(right.x) - left.x;
    if (width > 0) {
      const int64_t f = Fraction(static_cast<int64_t>(x) - left.x, width);
      uz = Lerp(left.uz, right.uz, f);
      vz = Lerp(left.vz, right.vz, f);
      iz = Lerp(left.iz, right.iz, f);
    }
    if (iz <= 0) iz = 1;
    u = static_cast<Fixed>(std::clamp<int64_t>(uz / iz + kTexelBias, 0, t.maxU));
    v = static_cast<Fixed>(std::clamp<int64_t>(vz / iz + kTexelBias, 0, t.maxV));
  }
};

// A value that follows the parabola through its values at steps 0, n / 2 and n, stepped by
// second-order forward differences with 32 fractional bits.
struct Parabola {
  int64_t value, d1, d2;

  Parabola(Fixed first, Fixed middle, Fixed last, int n) {
    value = static_cast<int64_t>(first) << 16;
    if (n <= 0) {
      d1 = d2 = 0;
      return;
    }
    const int64_t n2 = static_cast<int64_t>(n) * n;
    const int64_t a = ((2 * (static_cast<int64_t>(first) - 2 * middle + last)) << 16) / n2;
    const int64_t b = ((-3 * static_cast<int64_t>(first) + 4 * static_cast<int64_t>(middle) - last) << 16) / n;
    d1 = a + b;
    d2 = 2 * a;
  }
  Fixed Next() {
    const Fixed current = static_cast<Fixed>(value >> 16);
    value += d1;
    d1 += d2;
    return current;
  }
};

// Draws pixels x0..x1 of one span with the texture coordinates exact at both ends and in the
// middle, following the parabola through them in between.
void DrawPiece(WORD* row, int x0, int x1, const SpanEnds& ends, const Texture& t, bool nearest,
               unsigned alpha16) {
  const int n = x1 - x0;
  Fixed u0, v0, um, vm, u1, v1;
  ends.TexelAt(fixed::FromInt(x0) + 0x8000, t, u0, v0);
  ends.TexelAt(fixed::FromInt(x1) + 0x8000, t, u1, v1);
  ends.TexelAt(static_cast<Fixed>((static_cast<int64_t>(x0 + x1) << 15) + 0x8000), t, um, vm);
  Parabola pu(u0, um, u1, n), pv(v0, vm, v1, n);
  auto texel = [&](Fixed u, Fixed v) {
    u = std::clamp<Fixed>(u, 0, t.maxU);
    v = std::clamp<Fixed>(v, 0, t.maxV);
    return nearest ? t.At(u >> 16, v >> 16) : Bilinear(t, u, v);
  };
  if (alpha16 >= 15) {
    for (int x = x0; x <= x1; ++x) {
      const Fixed u = pu.Next(), v = pv.Next();
      row[x] = texel(u, v);
    }
  } else {
    for (int x = x0; x <= x1; ++x) {
      const Fixed u = pu.Next(), v = pv.Next();
      row[x] = Pack(Mix16(Spread(row[x]), Spread(texel(u, v)), alpha16));
    }
  }
}

// Where the depth changes by more than half along a span (a picture seen steeply from the
// side), one parabola bends straight lines visibly; such spans are drawn in short pieces, each
// exact at its own ends and middle.
constexpr int kSteepPiece = 32;

void DrawSpan(WORD* row, int x0, int x1, const SpanEnds& ends, const Texture& t, bool nearest,
              unsigned alpha16) {
  const int64_t nearer = std::max(ends.left.iz, ends.right.iz), farther = std::min(ends.left.iz, ends.right.iz);
  if (2 * nearer <= 3 * farther) {
    DrawPiece(row, x0, x1, ends, t, nearest, alpha16);
    return;
  }
  for (int start = x0; start <= x1; start += kSteepPiece) {
    DrawPiece(row, start, std::min(x1, start + kSteepPiece - 1), ends, t, nearest, alpha16);
  }
}

}  // namespace

bool Projection::Project(QuadVertex& p, const fixed::Matrix& matrix) const {
  matrix.Apply(p.x, p.y, p.z, p.tx, p.ty, p.tz);
  const int64_t depth = static_cast<int64_t>(p.tz) + distance;
  if (depth < kNearestDepth) return false;
  p.sx = static_cast<Fixed>(static_cast<int64_t>(p.tx) * distance / depth + width / 2);
  p.sy = static_cast<Fixed>(static_cast<int64_t>(p.ty) * distance / depth + height / 2);
  p.iz = (int64_t{1} << kInverseDepthShift) / depth;
  p.uz = static_cast<int64_t>(p.u) * p.iz;
  p.vz = static_cast<int64_t>(p.v) * p.iz;
  return true;
}

bool IsFrontFacing(const QuadVertex (&quad)[4]) {
  int64_t area = 0;
  for (int i = 0; i < 4; ++i) {
    const QuadVertex& a = quad[i];
    const QuadVertex& b = quad[(i + 1) % 4];
    area += static_cast<int64_t>(a.sx >> 4) * (b.sy >> 4) - static_cast<int64_t>(b.sx >> 4) * (a.sy >> 4);
  }
  return area > 0;
}

void DrawQuad(CBitmapBuffer& target, const QuadVertex (&quad)[4], const CBitmapBuffer& texture,
              bool highResolution, int alpha) {
  if (alpha < 16 || target.GetBpp() != 16 || texture.GetBpp() != 16 || texture.IsEmpty() ||
      target.IsEmpty()) {
    return;
  }
  const unsigned alpha16 = static_cast<unsigned>(std::min(alpha, 255)) / 16;
  Fixed top = quad[0].sy, bottom = quad[0].sy;
  for (const QuadVertex& p : quad) {
    top = std::min(top, p.sy);
    bottom = std::max(bottom, p.sy);
  }
  // rows whose pixel centre lies inside the quad's height
  const int firstRow =
      std::max(0, static_cast<int>((static_cast<int64_t>(top) - kEdgeSlack - 0x8000 + 0xFFFF) >> 16));
  const int lastRow = std::min(target.GetHeight() - 1,
                               static_cast<int>((static_cast<int64_t>(bottom) + kEdgeSlack - 0x8000) >> 16));
  const Texture t(texture);
  const int lastColumn = target.GetWidth() - 1;
  for (int y = firstRow; y <= lastRow; ++y) {
    const int64_t centre = (static_cast<int64_t>(y) << 16) + 0x8000;
    SpanEnds ends{};
    bool found = false;
    for (int i = 0; i < 4; ++i) {
      const QuadVertex& a = quad[i];
      const QuadVertex& b = quad[(i + 1) % 4];
      const int64_t lo = std::min(a.sy, b.sy), hi = std::max(a.sy, b.sy);
      if (a.sy == b.sy || centre < lo - kEdgeSlack || centre > hi + kEdgeSlack) continue;
      const int64_t f = Fraction(std::clamp(centre, lo, hi) - a.sy, static_cast<int64_t>(b.sy) - a.sy);
      const EdgePoint e{static_cast<Fixed>(Lerp(a.sx, b.sx, f)), Lerp(a.uz, b.uz, f), Lerp(a.vz, b.vz, f),
                        Lerp(a.iz, b.iz, f)};
      if (!found) {
        ends.left = ends.right = e;
        found = true;
      } else if (e.x < ends.left.x) {
        ends.left = e;
      } else if (e.x > ends.right.x) {
        ends.right = e;
      }
    }
    if (!found) continue;
    const int x0 =
        std::max(0, static_cast<int>((static_cast<int64_t>(ends.left.x) - kEdgeSlack - 0x8000 + 0xFFFF) >> 16));
    const int x1 =
        std::min(lastColumn, static_cast<int>((static_cast<int64_t>(ends.right.x) + kEdgeSlack - 0x8000) >> 16));
    if (x0 > x1) continue;
    DrawSpan(target.Row16(y), x0, x1, ends, t, highResolution, alpha16);
  }
}

}  // namespace qor::layout
