// A top-down RGB565 DIB section: what the screen program draws its own parts into with the GDI
// and composes from.
#pragma once

#include <win/gdi.h>

namespace qor::screen {

// Null when it can't be made; `bits` receives the first (top) row.
HBITMAP CreateRgb565Dib(int width, int height, void** bits);
inline int Rgb565Stride(int width) { return ((width * 16 + 31) / 32) * 4; }

}  // namespace qor::screen
