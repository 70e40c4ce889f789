/*
 * Builds the files the today-skin tool writes: 24-bit BMPs, icon files with 24-bit images and
 * 1-bit transparency masks, a one-entry zip, and a writer that creates parent folders. Bmp24 and
 * IconFile share InfoHeader for the 40-byte info header. They also share PutRow24, which writes
 * RGB in the blue-green-red order BMP stores and pads rows to 4 bytes. AppendStripCell lays a
 * square RGBA picture out as colour followed by a grey copy of its alpha.
 */
#include "image_files.h"

#include "little_endian.h"
#include "zip_builder.h"

#include <fstream>
#include <stdexcept>

namespace todayskin {

using zipwrite::Put16;
using zipwrite::Put32;

namespace {

// The header uses no compression and no palette.
void InfoHeader(std::vector<uint8_t>& out, int width, int height, int bpp, uint32_t imageBytes) {
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(width));
  Put32(out, static_cast<uint32_t>(height));
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(bpp));
  Put32(out, 0);
  Put32(out, imageBytes);
  Put32(out, 3780);
  Put32(out, 3780);
  Put32(out, 0);
  Put32(out, 0);
}

void PutRow24(std::vector<uint8_t>& out, const uint8_t* rgb, int width, size_t pixelStep) {
  for (int x = 0; x < width; ++x, rgb += pixelStep) {
    out.push_back(rgb[2]);
    out.push_back(rgb[1]);
    out.push_back(rgb[0]);
  }
  // Padding continues until the row length is a multiple of 4: width 5 gives 15 bytes plus one
  // zero.
  for (int pad = width * 3; pad % 4; ++pad) out.push_back(0);
}

}  // namespace

std::vector<uint8_t> Bmp24(int width, int height, const std::vector<uint8_t>& rgbTopDown) {
  // Width 5 gives 15 bytes, rounded up to 16.
  const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  const uint32_t imageBytes = stride * static_cast<uint32_t>(height);
  std::vector<uint8_t> out{'B', 'M'};
  Put32(out, 54 + imageBytes);
  Put32(out, 0);
  // The offset is 54 = 14 + 40, with the pixels directly after the headers.
  Put32(out, 54);
  InfoHeader(out, width, height, 24, imageBytes);
  // The last top-down row is written first, which makes the file bottom-up.
  for (int y = height - 1; y >= 0; --y) PutRow24(out, &rgbTopDown[static_cast<size_t>(y) * width * 3], width, 3);
  return out;
}

// Each row holds `side` colour pixels and then `side` grey alpha pixels, 6 * side bytes with no
// padding. Rows are appended after any existing ones, so successive calls stack cells.
void AppendStripCell(std::vector<uint8_t>& rows, const std::vector<uint8_t>& rgba, int side) {
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const uint8_t* p = &rgba[(static_cast<size_t>(y) * side + x) * 4];
      rows.insert(rows.end(), {p[0], p[1], p[2]});
    }
    for (int x = 0; x < side; ++x) {
      const uint8_t a = rgba[(static_cast<size_t>(y) * side + x) * 4 + 3];
      rows.insert(rows.end(), {a, a, a});
    }
  }
}

std::vector<uint8_t> IconFile(const std::vector<IconImage>& images) {
  std::vector<uint8_t> out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(images.size()));
  std::vector<std::vector<uint8_t>> bodies;
  for (const IconImage& image : images) {
    // The mask uses one bit per pixel, rounded up to 32 bits: width 20 needs 4 bytes, width 33
    // needs 8.
    const uint32_t maskStride = ((static_cast<uint32_t>(image.width) + 31) / 32) * 4;
    const uint32_t colourStride = (static_cast<uint32_t>(image.width) * 3 + 3) & ~3u;
    std::vector<uint8_t> body;
    // The height is doubled because the colour rows and the mask rows are counted together.
    InfoHeader(body, image.width, image.height * 2, 24, (colourStride + maskStride) * image.height);
    for (int y = image.height - 1; y >= 0; --y) {
      std::vector<uint8_t> rgb;
      for (int x = 0; x < image.width; ++x) {
        const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
        // Alpha below 128 counts as transparent, and those pixels get black colour.
        const bool clear = p[3] < 128;
        rgb.insert(rgb.end(), {clear ? uint8_t(0) : p[0], clear ? uint8_t(0) : p[1], clear ? uint8_t(0) : p[2]});
      }
      PutRow24(body, rgb.data(), image.width, 3);
    }
    for (int y = image.height - 1; y >= 0; --y) {
      std::vector<uint8_t> row(maskStride, 0);
      for (int x = 0; x < image.width; ++x)
        if (image.rgba[(static_cast<size_t>(y) * image.width + x) * 4 + 3] < 128) row[x / 8] |= 0x80 >> (x % 8);
      body.insert(body.end(), row.begin(), row.end());
    }
    bodies.push_back(std::move(body));
  }
  // The first body starts after the 6-byte header and a 16-byte directory entry per image.
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    // Width and height are stored in one byte each, so 256 is written as 0.
    out.push_back(static_cast<uint8_t>(images[i].width));
    out.push_back(static_cast<uint8_t>(images[i].height));
    out.push_back(0);
    out.push_back(0);
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, static_cast<uint32_t>(bodies[i].size()));
    Put32(out, offset);
    offset += static_cast<uint32_t>(bodies[i].size());
  }
  for (const auto& body : bodies) out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<uint8_t> SingleEntryZip(const std::string& entryName, const std::vector<uint8_t>& bytes) {
  // The byte callback returns its index, so the same input always gives the same archive.
  return zipwrite::BuildZip({zipwrite::ZipEntry(entryName, bytes)}, "", [](int i) { return static_cast<uint8_t>(i); });
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  // Missing parent folders are created before the file is opened.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The flush result is checked, so a failed open or write surfaces as an exception naming the
  // path.
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace todayskin
