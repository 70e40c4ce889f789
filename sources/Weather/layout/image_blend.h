// One 16-bit picture blended over another with a single alpha: the cross-fades of the
// transitions (Emerge, the Sweep's soft edge, the edge strip).
#pragma once

#include "bitmap_buffer.h"

namespace qor::layout {

// Each channel becomes d + floor((s - d) x alpha / 256); alpha 0 leaves the destination and 255
// copies. Negative destination positions shift the source; the size is cut to both pictures.
// Nothing is drawn unless both pictures are 16 bits per pixel.
void BlendImages(CBitmapBuffer& dst, int x, int y, int w, int h, const CBitmapBuffer& src, int sx,
                 int sy, int alpha);

// The same for one row of n pixels.
void BlendRow(WORD* dst, const WORD* src, int n, unsigned alpha);
// Row d blended with row s (alpha 1-254) written to out, which may be d itself.
void BlendRowInto(WORD* out, const WORD* d, const WORD* s, int n, unsigned alpha);

}  // namespace qor::layout
