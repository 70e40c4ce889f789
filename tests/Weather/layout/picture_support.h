// Helpers of the drawing tests: small buffers made from rows of values, a hash of every pixel of
// a buffer (so one comparison pins a whole picture), and a PNG of it under the build folder for
// people to look at.
#pragma once

#include "bitmap_buffer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace layout_test {

// A buffer of the format code whose pixels are given row by row (top first).
CBitmapBufferPtr MakeBuffer(int format, int width, int height, const std::vector<uint32_t>& pixels);
// Pixel value at x, y of any depth.
uint32_t PixelAt(const CBitmapBuffer& buffer, int x, int y);
void SetPixel(CBitmapBuffer& buffer, int x, int y, uint32_t value);
// FNV-1a over the rows' pixel bytes, top row first, padding left out.
uint64_t PictureHash(const CBitmapBuffer& buffer);
// Writes <build>/Testing/pictures/layout/<name>.png (see PictureFolder) and returns its path.
std::string SavePicture(const CBitmapBuffer& buffer, const std::string& name);

}  // namespace layout_test
