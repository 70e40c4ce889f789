// Anti-aliased lines on RGB565 frames, and great-circle polylines projected through a view.
#pragma once

#include "bitmap_buffer.h"
#include "globe_math.h"

#include <win/types.h>

namespace qor::globe {

struct GlobeView;

// coverage in 1/32768: above 0x7FFF the colour is written, 0 leaves the pixel; swapAxes takes
// x as the row and y as the column. Pixels outside the clip or the buffer are ignored.
void BlendCoverage(CBitmapBuffer& target, int x, int y, int32_t coverage, WORD colour,
                   bool swapAxes, const RECT* clip);
// A line of the given width (low 24 bits) between two pixel centres.
void DrawAntialiasedLine(CBitmapBuffer& target, POINT from, POINT to, int width, WORD colour,
                         const RECT* clip);
// Width-2 line through the visible projections of the points; a hidden point breaks the line.
void DrawPolyline(const GlobeView& view, CBitmapBuffer& target, const GlobeVector* points,
                  int count, WORD colour, const RECT* clip);

}  // namespace qor::globe
