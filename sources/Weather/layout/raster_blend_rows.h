// Rows of the masked blend on processors with wide vector units: the coverage of 16 pixels is
// made from the mask bits in registers and mixed at once, with no coverage buffer in between.
#pragma once

#include "pixel565.h"
#include "raster_clip.h"

#include <win/types.h>

namespace qor::layout {

// Coverage of 256 of one pixel (0 keeps the destination, 256 takes the source): the mask value
// at the column, scaled by the global alpha (1-255).
inline unsigned CoverageAt(const BYTE* mask, int maskBpp, int column, unsigned alpha) {
  if (maskBpp == 8) {
    const unsigned m = mask[column];
    return alpha == 255 ? m + (m == 255) : (m * alpha) >> 8;
  }
  if (maskBpp == 4) {
    const unsigned n = MaskNibble(mask, column);
    return alpha == 255 ? (n == 15 ? 256 : n * 16) : (n * alpha) / 16;
  }
  return MaskBit(mask, column) ? (alpha == 255 ? 256 : alpha) : 0;
}

// One pixel mixed at a coverage of 256.
inline WORD MixAtCoverage(WORD d, WORD s, unsigned a) {
  if (a == 0) return d;
  if (a >= 256) return s;
  return BlendPixel(d, s, a);
}

// Blends n source pixels over the destination through a mask row read from column mx.
using BlendRowFunction = void (*)(WORD* d, const WORD* s, const BYTE* mask, int mx, int n,
                                  unsigned alpha);

// The row for a mask depth (1, 4 or 8) and an alpha (1-255), or null when this processor has no
// wide vector unit; the portable coverage spans serve then.
BlendRowFunction WideBlendRow(int maskBpp, unsigned alpha);

}  // namespace qor::layout
