// A DIB section made from the bytes of a .bmp file.
#pragma once

#include <windows.h>

struct BMP_BITMAP {
  HBITMAP bitmap = nullptr;
  void* bits = nullptr;  // the DIB section's pixels
};

// {null, null} unless the bytes are a whole BMP file that fits in `size`: "BM", a file size
// above 53 and no larger than the data, and pixel rows that lie inside the file.
BMP_BITMAP BitmapFromBmpData(const BYTE* data, DWORD size);
