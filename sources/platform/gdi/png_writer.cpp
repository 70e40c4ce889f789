// Writing what was drawn as a PNG, so tests can keep pictures and people can look at them.
#include "gdi_objects.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace qor::gdi {

// Writes the bitmap's surface as 8-bit RGB rows, top row first, reading each pixel through
// GetColor, so every depth and palette layout gives the same output. It returns false for an
// unknown handle, a file that can't be opened, or any libpng failure, and the unique_ptr closes
// the file on every return.
bool SaveBitmapAsPng(HBITMAP bitmap, const std::string& hostPath) {
  auto b = LookupBitmap(bitmap);
  if (!b) return false;
  const Surface& s = b->surface;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(hostPath.c_str(), "wb"), &std::fclose);
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // The row buffer already exists when setjmp is called, so if libpng jumps back here the buffer
  // is still freed by the normal return.
  std::vector<png_byte> row(static_cast<size_t>(s.width) * 3);
  // libpng reports errors by jumping back here, so this branch frees both libpng structures before
  // failing.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(s.width), static_cast<png_uint_32>(s.height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      COLORREF c = GetColor(s, x, y);
      row[static_cast<size_t>(x) * 3] = GetRValue(c);
      row[static_cast<size_t>(x) * 3 + 1] = GetGValue(c);
      row[static_cast<size_t>(x) * 3 + 2] = GetBValue(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Saves whatever bitmap CurrentBitmap reports for the DC, and fails exactly when SaveBitmapAsPng
// does.
bool SaveDCAsPng(HDC hdc, const std::string& hostPath) { return SaveBitmapAsPng(CurrentBitmap(hdc), hostPath); }

}  // namespace qor::gdi
