// Perspective-correct drawing of textured quads into a 16-bit buffer: the renderer of the 3-D
// transitions. Vertices are projected with a viewing distance; spans take exact texture
// coordinates at their ends and middle and follow the parabola through them in between.
#pragma once

#include "bitmap_buffer.h"
#include "fixed_point.h"

#include <cstdint>

namespace qor::layout {

struct QuadVertex {
  fixed::Fixed x = 0, y = 0, z = 0;     // model position
  fixed::Fixed u = 0, v = 0;            // texel coordinates
  fixed::Fixed tx = 0, ty = 0, tz = 0;  // transformed position
  fixed::Fixed sx = 0, sy = 0;          // screen position
  int64_t uz = 0, vz = 0, iz = 0;       // u/z, v/z and 1/z, all scaled alike
};

// The projection of the 3-D transitions: a viewing distance and the size of the picture the
// vertices are projected onto, all in 16.16.
struct Projection {
  fixed::Fixed distance = 0;
  fixed::Fixed width = 0;
  fixed::Fixed height = 0;

  // Transforms the vertex by the matrix and projects it; false when it lies at or behind the
  // eye (the quad must not be drawn then).
  bool Project(QuadVertex& vertex, const fixed::Matrix& matrix) const;
};

// True when the projected quad shows its front (its corners run clockwise on the screen as
// they do in the picture).
bool IsFrontFacing(const QuadVertex (&quad)[4]);

// Draws the projected quad (vertices in order around it) textured from the 16-bit picture.
// highResolution takes the nearest texel, otherwise four texels are mixed bilinearly. Alpha
// below 16 draws nothing; it acts in sixteenths.
void DrawQuad(CBitmapBuffer& target, const QuadVertex (&quad)[4], const CBitmapBuffer& texture,
              bool highResolution, int alpha);

}  // namespace qor::layout
