/*
 * Turns RGB565 rows into an 8-bit RGB PNG. Each pixel is widened into a packed buffer, then
 * libpng's simplified API writes it to memory in two passes: first to learn the size, then into a
 * buffer of that size. Empty pixels or a failed pass give an empty vector.
 */
#include "png_encoding.h"

#include <png.h>

#include <cstring>

namespace qor::screen {

std::vector<uint8_t> EncodePng(const PixelSource& pixels) {
  if (pixels.Empty()) return {};
  // Widened the way the device's GDI reads RGB565 back: the top bits repeated into the low ones.
  std::vector<uint8_t> rgb(static_cast<size_t>(pixels.width) * pixels.height * 3);
  uint8_t* out = rgb.data();
  for (int y = 0; y < pixels.height; ++y) {
    const uint16_t* row = pixels.Row(y);
    for (int x = 0; x < pixels.width; ++x) {
      const int r = (row[x] >> 11) & 31, g = (row[x] >> 5) & 63, b = row[x] & 31;
      *out++ = static_cast<uint8_t>((r << 3) | (r >> 2));
      *out++ = static_cast<uint8_t>((g << 2) | (g >> 4));
      *out++ = static_cast<uint8_t>((b << 3) | (b >> 2));
    }
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(pixels.width);
  image.height = static_cast<png_uint_32>(pixels.height);
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  // A null buffer asks only for the needed size; row stride 0 means packed rows of width * 3
  // bytes.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) return {};
  std::vector<uint8_t> png(size);
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr)) return {};
  // The size reported by the second pass is what was written, so the vector is trimmed to it.
  png.resize(size);
  return png;
}

}  // namespace qor::screen
