/*
 * Writes the two BMP layouts the skin packer produces from decoded RGBA: 16-bit RGB565 with
 * bit-field masks, and 8-bit grey with a 256-entry grey palette. Header writes the file and info
 * headers and appends the masks or palette. Each writer then appends rows bottom-up, padded to
 * Stride's 4-byte multiple.
 */
#include "skin_packer.h"

#include "little_endian.h"

namespace skinpack {
namespace {

using zipwrite::Put16;
using zipwrite::Put32;

// File header, 40-byte info header, then `extra` (masks or colour table) and the pixels.
std::vector<uint8_t> Header(int width, int height, int bpp, uint32_t compression,
                            const std::vector<uint32_t>& extra, uint32_t imageBytes) {
  std::vector<uint8_t> out;
  // The pixels follow a 14-byte file header, a 40-byte info header and 4 bytes per extra word;
  // with three masks the offset is 66.
  const uint32_t pixelOffset = 14 + 40 + static_cast<uint32_t>(extra.size()) * 4;
  out.push_back('B');
  out.push_back('M');
  // This is the total file size.
  Put32(out, pixelOffset + imageBytes);
  Put32(out, 0);
  Put32(out, pixelOffset);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(width));
  Put32(out, static_cast<uint32_t>(height));
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(bpp));
  Put32(out, compression);
  Put32(out, imageBytes);
  Put32(out, 3780);
  Put32(out, 3780);
  Put32(out, 0);
  Put32(out, 0);
  for (uint32_t v : extra) Put32(out, v);
  return out;
}

// Bits per row are rounded up to bytes and then to a multiple of 4: width 3 at 16 bpp gives 6
// bytes, padded to 8.
int Stride(int width, int bpp) { return (((width * bpp + 7) / 8) + 3) & ~3; }

}  // namespace

std::vector<uint8_t> WriteRgb565Bmp(int width, int height, const std::vector<uint8_t>& rgba) {
  const int stride = Stride(width, 16);
  const uint32_t imageBytes = static_cast<uint32_t>(stride) * height;
  // Compression 3 goes with the three mask words as the extra data.
  std::vector<uint8_t> out = Header(width, height, 16, 3, {0xF800, 0x07E0, 0x001F}, imageBytes);
  for (int y = height - 1; y >= 0; --y) {
    const uint8_t* p = rgba.data() + static_cast<size_t>(y) * width * 4;
    for (int x = 0; x < width; ++x, p += 4) {
      // The top bits of each channel are packed: (255, 128, 0) gives 0xF800 | 0x0400 | 0 = 0xFC00.
      Put16(out, ((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
    }
    for (int pad = width * 2; pad < stride; ++pad) out.push_back(0);
  }
  return out;
}

std::vector<uint8_t> WriteMaskBmp(int width, int height, const std::vector<uint8_t>& rgba) {
  bool hasAlpha = false;
  // A single non-opaque pixel switches the whole picture to its alpha channel.
  for (size_t i = 3; i < rgba.size(); i += 4) hasAlpha = hasAlpha || rgba[i] != 255;
  const int stride = Stride(width, 8);
  std::vector<uint32_t> greys;
  // Entry i is grey level i in all three channels, so a pixel byte is its own grey.
  for (uint32_t i = 0; i < 256; ++i) greys.push_back(i * 0x010101u);
  std::vector<uint8_t> out =
      Header(width, height, 8, 0, greys, static_cast<uint32_t>(stride) * height);
  for (int y = height - 1; y >= 0; --y) {
    const uint8_t* p = rgba.data() + static_cast<size_t>(y) * width * 4;
    // Each pixel is one byte, an index into the grey palette.
    for (int x = 0; x < width; ++x, p += 4) out.push_back(hasAlpha ? p[3] : p[0]);
    for (int pad = width; pad < stride; ++pad) out.push_back(0);
  }
  return out;
}

}  // namespace skinpack
