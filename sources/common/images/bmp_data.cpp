#include "images/bmp_data.h"

#include <cstdlib>
#include <cstring>

namespace {

DWORD ReadDword(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }

}  // namespace

BMP_BITMAP BitmapFromBmpData(const BYTE* data, DWORD size) {
  BMP_BITMAP result;
  constexpr DWORD kFileHeader = 14;
  if (!data || size < kFileHeader + sizeof(BITMAPINFOHEADER) || data[0] != 'B' || data[1] != 'M') return result;
  const DWORD fileSize = ReadDword(data + 2);
  const DWORD pixelOffset = ReadDword(data + 10);
  // The file's own size field must be believable: the copy below reads that many bytes.
  if (fileSize <= 53 || fileSize > size) return result;
  void* info = std::malloc(fileSize - kFileHeader);
  if (!info) return result;
  std::memcpy(info, data + kFileHeader, fileSize - kFileHeader);
  const auto* header = static_cast<const BITMAPINFOHEADER*>(info);
  // A colour table or masks that run past the copied block would be read by CreateDIBSection.
  DWORD tableBytes = 0;
  if (header->biSize >= sizeof(BITMAPINFOHEADER) && header->biSize <= fileSize - kFileHeader) {
    if (header->biBitCount <= 8) {
      DWORD colors = header->biClrUsed ? header->biClrUsed : (1u << header->biBitCount);
      tableBytes = (colors > 256 ? 256 : colors) * sizeof(RGBQUAD);
    } else if (header->biCompression == BI_BITFIELDS) {
      tableBytes = 3 * sizeof(DWORD);
    }
  }
  if (header->biSize < sizeof(BITMAPINFOHEADER) || header->biSize > fileSize - kFileHeader ||
      tableBytes > fileSize - kFileHeader - header->biSize) {
    std::free(info);
    return result;
  }
  // The rows must lie inside the file before the bitmap is made: its size comes from the header,
  // and a short file claiming a huge picture must not cost a huge allocation.
  const long long width = header->biWidth;
  const long long height = header->biHeight < 0 ? -static_cast<long long>(header->biHeight) : header->biHeight;
  // No picture the device shows comes near these; they keep the products below within range.
  if (width > 32768 || height > 32768 || header->biBitCount > 32) {
    std::free(info);
    return result;
  }
  const long long stride = ((header->biBitCount * width + 7) / 8 + 3) / 4 * 4;
  const long long bytes = stride * height;
  if (width <= 0 || height <= 0 || pixelOffset > fileSize || bytes > static_cast<long long>(fileSize - pixelOffset)) {
    std::free(info);
    return result;
  }
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(screen, static_cast<const BITMAPINFO*>(info), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (bitmap) {
    std::memcpy(bits, data + pixelOffset, static_cast<size_t>(bytes));
    result.bitmap = bitmap;
    result.bits = bits;
  }
  std::free(info);
  return result;
}
