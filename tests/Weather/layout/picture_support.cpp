/*
 * Reads and writes single pixels of packed buffers at 1, 4, 8 and 16 bits per pixel, and builds
 * the drawing tests' helpers on those two calls: a buffer filled from a flat list of values, a
 * 64-bit hash of every row, and an RGB PNG of the picture. MakeBuffer goes through SetPixel and
 * SavePicture through PixelAt, so a buffer of any other depth makes them throw std::runtime_error.
 */
#include "picture_support.h"

#include "pixel565.h"
#include "test_paths.h"

#include <png.h>

#include <filesystem>
#include <stdexcept>

namespace layout_test {

// Values are taken row-major: with width 3, pixels[4] lands at x 1, y 1. A list shorter than width
// * height leaves the remaining pixels as Create left them, and extra values are ignored.
CBitmapBufferPtr MakeBuffer(int format, int width, int height, const std::vector<uint32_t>& pixels) {
  auto buffer = std::make_shared<CBitmapBuffer>();
  if (!buffer->Create(width, height, format)) throw std::runtime_error("buffer not created");
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t i = static_cast<size_t>(y) * width + x;
      if (i < pixels.size()) SetPixel(*buffer, x, y, pixels[i]);
    }
  }
  return buffer;
}

uint32_t PixelAt(const CBitmapBuffer& buffer, int x, int y) {
  const BYTE* row = buffer.Row(y);
  switch (buffer.GetBpp()) {
    // One bit per pixel, leftmost pixel in the byte's top bit: x 10 reads byte 1, bit 7 - 2 = 5.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    // Two pixels per byte: even x sits in the high nibble, odd x in the low one.
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    case 8: return row[x];
    case 16: return reinterpret_cast<const WORD*>(row)[x];
    default: throw std::runtime_error("depth not read by the tests");
  }
}

void SetPixel(CBitmapBuffer& buffer, int x, int y, uint32_t value) {
  BYTE* row = buffer.Row(y);
  switch (buffer.GetBpp()) {
    case 1:
      // Clears only this pixel's bit and ORs in the value's low bit, so the other seven pixels of
      // the byte are kept.
      row[x >> 3] = static_cast<BYTE>((row[x >> 3] & ~(0x80 >> (x & 7))) | ((value & 1) << (7 - (x & 7))));
      break;
    case 4:
      row[x >> 1] = (x & 1) ? static_cast<BYTE>((row[x >> 1] & 0xF0) | (value & 0x0F))
                            : static_cast<BYTE>((row[x >> 1] & 0x0F) | ((value & 0x0F) << 4));
      break;
    case 8: row[x] = static_cast<BYTE>(value); break;
    case 16: reinterpret_cast<WORD*>(row)[x] = static_cast<WORD>(value); break;
    default: throw std::runtime_error("depth not written by the tests");
  }
}

uint64_t PictureHash(const CBitmapBuffer& buffer) {
  // 64-bit FNV-1a: the offset basis here, then XOR of each byte followed by a multiply by the FNV
  // prime.
  uint64_t hash = 1469598103934665603ull;
  // Bytes that hold pixels, rounded up, so row padding stays out of the hash: width 5 at 4 bpp
  // gives (20 + 7) / 8 = 3 bytes.
  const size_t bytes = (static_cast<size_t>(buffer.GetWidth()) * buffer.GetBpp() + 7) / 8;
  for (int y = 0; y < buffer.GetHeight(); ++y) {
    const BYTE* row = buffer.Row(y);
    for (size_t i = 0; i < bytes; ++i) {
      hash ^= row[i];
      hash *= 1099511628211ull;
    }
  }
  return hash;
}

std::string SavePicture(const CBitmapBuffer& buffer, const std::string& name) {
  const std::filesystem::path folder = qor::test::PictureFolder() / "layout";
  std::filesystem::create_directories(folder);
  const int w = buffer.GetWidth(), h = buffer.GetHeight();
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t p = PixelAt(buffer, x, y);
      uint8_t* out = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      switch (buffer.GetBpp()) {
        case 16:
          out[0] = static_cast<uint8_t>(qor::layout::ExpandRed(static_cast<WORD>(p)));
          out[1] = static_cast<uint8_t>(qor::layout::ExpandGreen(static_cast<WORD>(p)));
          out[2] = static_cast<uint8_t>(qor::layout::ExpandBlue(static_cast<WORD>(p)));
          break;
        case 8: out[0] = out[1] = out[2] = static_cast<uint8_t>(p); break;
        // Scales 0..15 to 0..255: 15 * 17 = 255.
        case 4: out[0] = out[1] = out[2] = static_cast<uint8_t>(p * 17); break;
        // Only 1 bpp reaches here, since PixelAt throws for other depths; any set bit is white.
        default: out[0] = out[1] = out[2] = p ? 255 : 0; break;
      }
    }
  }
  const std::filesystem::path path = folder / (name + ".png");
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGB;
  // A row stride of 0 lets libpng derive the stride from the width and the RGB format, which
  // matches the packed rgb vector.
  png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr);
  return path.string();
}

}  // namespace layout_test
