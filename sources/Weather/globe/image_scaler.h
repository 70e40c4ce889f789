// Pictures fitted into a size: stretched, cropped to fill it, or shown whole inside it, then
// resampled bilinearly in 1/128-texel steps. The globe's flags and the bubble's pictures come
// through here.
#pragma once

#include "bitmap_buffer.h"

#include <win/types.h>

namespace UniformSkin { class CSkin; }

namespace qor::globe {

enum : int {
  kFitStretch = 0,  // both axes scaled independently
  kFitCrop = 1,     // aspect kept, the target filled, the source cut
  kFitWhole = 2,    // aspect kept, the whole source shown, the target not filled
};
// Fit codes carry the mode in the low byte and an alignment in the next one.
constexpr int FitCode(int mode, int alignment) { return mode | (alignment << 8); }

// Where the source is read for a fitted picture: 1/128-texel steps and starting offsets, and
// the part of the target the picture covers.
struct ImageFit {
  int stepX = 0, stepY = 0;      // source 1/128 texels per target pixel
  int startX = 0, startY = 0;    // source offset of the first target pixel, 1/128 texels
  RECT placed{0, 0, 0, 0};       // inside 0, 0, width, height
};
// False for a non-positive size or an unknown mode. Crop alignment: 0 centred, 1 the far end of
// the source, 2 its start. Whole alignment: 0 centred, 1 at the target's start, 2 at its end.
bool ComputeImageFit(int sourceWidth, int sourceHeight, int width, int height, int fitCode, ImageFit& fit);

// A new buffer of the placed rectangle's size: RGB565 from 16, 24 and 32-bit sources, 8-bit
// from 8-bit ones. Null when the fit fails or the source's depth is not handled.
CBitmapBufferPtr ScaleBitmap(const CBitmapBuffer& source, int width, int height, int fitCode, RECT* placed);

// The skin's picture of that name fitted as above; with `eightBit` only an 8-bit picture (a mask)
// is accepted.
CBitmapBufferPtr ScaleImage(UniformSkin::CSkin& skin, LPCWSTR name, int width, int height, int fitCode,
                            bool eightBit, RECT* placed);

}  // namespace qor::globe
