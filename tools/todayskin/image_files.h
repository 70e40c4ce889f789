// The files the Today skins are made of: 24-bit BMPs (picture half and mask half side by side),
// icon files and zip archives holding one BMP.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace todayskin {

// A 24-bit bottom-up BMP of RGB rows given top first (3 bytes a pixel).
std::vector<uint8_t> Bmp24(int width, int height, const std::vector<uint8_t>& rgbTopDown);

// Picture | mask strip rows (RGB, top first) from RGBA images stacked from the top; the mask
// half is grey at the image's alpha.
void AppendStripCell(std::vector<uint8_t>& rows, const std::vector<uint8_t>& rgba, int side);

// An icon file with one 24-bit image (and its 1-bit mask) per RGBA picture of the given sizes.
struct IconImage {
  int width, height;
  std::vector<uint8_t> rgba;
};
std::vector<uint8_t> IconFile(const std::vector<IconImage>& images);

// A zip archive with the one entry, stored.
std::vector<uint8_t> SingleEntryZip(const std::string& entryName, const std::vector<uint8_t>& bytes);

// Throws std::runtime_error when the file can't be written.
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace todayskin
