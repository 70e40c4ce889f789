/*
 * Makes a 16-bit top-down DIB section whose BI_BITFIELDS masks give 5 bits red, 6 green and 5
 * blue.
 */
#include "rgb565_dib.h"

#include <cstring>

namespace qor::screen {

HBITMAP CreateRgb565Dib(int width, int height, void** bits) {
  struct {
    BITMAPINFOHEADER header;
    DWORD masks[3];
  } info;
  std::memset(&info, 0, sizeof info);
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  // A negative height puts the top row first in memory, matching Frame's top-down rows.
  info.header.biHeight = -height;  // top-down
  info.header.biPlanes = 1;
  info.header.biBitCount = 16;
  info.header.biCompression = BI_BITFIELDS;
  info.masks[0] = 0xF800;
  info.masks[1] = 0x07E0;
  info.masks[2] = 0x001F;
  return CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, bits, nullptr, 0);
}

}  // namespace qor::screen
