// Bitmaps: DIB sections in the caller's format and screen-compatible RGB565 bitmaps.
#include "gdi_objects.h"

#include <win/kernel.h>

#include <cstring>
#include <new>

using namespace qor::gdi;

namespace {

HBITMAP Finish(std::shared_ptr<BitmapObject> b, void** bits) {
  Surface& s = b->surface;
  // Reads as zero, as a new DIB section does on Windows, yet a picture decoded into it at once is
  // not written twice (see PixelMemory).
  if (!s.storage.AllocateZeroed(s.ByteSize())) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  s.bits = s.storage.data();
  if (bits) *bits = s.bits;
  return static_cast<HBITMAP>(InsertObject(std::move(b)));
}

}  // namespace

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset) {
  if (bits) *bits = nullptr;
  if (!info || usage != DIB_RGB_COLORS || section || offset || (hdc && !LookupDc(hdc))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto b = std::make_shared<BitmapObject>();
  b->dibSection = true;
  if (!DescribeSurface(info, &b->surface)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Finish(std::move(b), bits);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  if ((hdc && !LookupDc(hdc)) || width < 0 || height < 0 || width > 32768 || height > 32768) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto b = std::make_shared<BitmapObject>();
  DescribeRgb565(width ? width : 1, height ? height : 1, &b->surface);
  return Finish(std::move(b), nullptr);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (planes != 1 || width <= 0 || height <= 0 || width > 32768 || height > 32768) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto b = std::make_shared<BitmapObject>();
  Surface& s = b->surface;
  if (bitsPerPixel == 16) {
    DescribeRgb565(width, height, &s);
  } else if (bitsPerPixel == 1) {
    s.width = width;
    s.height = height;
    s.bpp = 1;
    s.stride = StrideOf(width, 1);
    s.colors = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  } else {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Device-dependent bitmaps are top-down with rows padded to 2 bytes on Windows; keep our
  // 4-byte DIB rows and copy the caller's rows into them.
  s.bottomUp = false;
  HBITMAP handle = Finish(b, nullptr);
  if (handle && bits) {
    int sourceStride = ((width * static_cast<int>(bitsPerPixel) + 15) / 16) * 2;
    for (int y = 0; y < height; ++y)
      std::memcpy(s.Row(y), static_cast<const BYTE*>(bits) + static_cast<size_t>(y) * sourceStride,
                  static_cast<size_t>(sourceStride));
  }
  return handle;
}
