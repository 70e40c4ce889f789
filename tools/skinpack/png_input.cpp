/*
 * Decodes PNG bytes with libpng's simplified API into 8-bit RGBA, four bytes per pixel, with rows
 * top-down. A row stride of 0 asks for tightly packed rows.
 */
#include "skin_packer.h"

#include <png.h>

#include <cstring>

namespace skinpack {

bool DecodePng(const std::vector<uint8_t>& png, int& width, int& height,
               std::vector<uint8_t>& rgba, std::string& error) {
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    error = image.message;
    return false;
  }
  image.format = PNG_FORMAT_RGBA;
  // PNG_IMAGE_SIZE is computed after the format is set, so the buffer matches RGBA output.
  rgba.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    error = image.message;
    png_image_free(&image);
    return false;
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return true;
}

}  // namespace skinpack
