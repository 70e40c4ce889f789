// Small helpers shared by the drawing tests.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace qor::test {

// A BITMAPINFO with room for a full colour table or the three masks.
struct DibInfo {
  BITMAPINFOHEADER header{};
  DWORD extra[256]{};
  const BITMAPINFO* get() const { return reinterpret_cast<const BITMAPINFO*>(this); }
};

inline DibInfo MakeInfo(int width, int height, int bpp, DWORD compression = BI_RGB) {
  DibInfo info;
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = height;
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(bpp);
  info.header.biCompression = compression;
  if (compression == BI_BITFIELDS) {
    info.extra[0] = 0xF800;
    info.extra[1] = 0x07E0;
    info.extra[2] = 0x001F;
  }
  return info;
}

// A memory DC with a bitmap selected, released together.
class MemoryCanvas {
 public:
  explicit MemoryCanvas(HBITMAP bitmap) : bitmap_(bitmap), dc_(CreateCompatibleDC(nullptr)) {
    DIBSECTION ds{};
    if (GetObjectW(bitmap_, sizeof ds, &ds) == sizeof ds) bits_ = ds.dsBm.bmBits;
    old_ = SelectObject(dc_, bitmap_);
  }
  MemoryCanvas(int width, int height) : dc_(CreateCompatibleDC(nullptr)) {
    bitmap_ = Make565(width, height, &bits_);
    old_ = SelectObject(dc_, bitmap_);
  }
  ~MemoryCanvas() {
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(bitmap_);
  }
  MemoryCanvas(const MemoryCanvas&) = delete;
  MemoryCanvas& operator=(const MemoryCanvas&) = delete;

  HDC dc() const { return dc_; }
  HBITMAP bitmap() const { return bitmap_; }
  void* bits() const { return bits_; }

  static HBITMAP Make565(int width, int height, void** bits) {
    DibInfo info = MakeInfo(width, height, 16, BI_BITFIELDS);
    return CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, bits, nullptr, 0);
  }

 private:
  void* bits_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// FNV-1a over a bitmap's pixel bytes, so one number pins a whole picture.
inline uint64_t PixelHash(HBITMAP bitmap) {
  DIBSECTION ds{};
  if (GetObjectW(bitmap, sizeof ds, &ds) != sizeof ds) return 0;
  const auto* p = static_cast<const uint8_t*>(ds.dsBm.bmBits);
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < static_cast<size_t>(ds.dsBm.bmWidthBytes) * ds.dsBm.bmHeight; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace qor::test
