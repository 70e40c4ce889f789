// Packs a folder into a skin archive: pictures become the bitmap files the engine draws
// (RGB565 bit-field BMPs, and 8-bit BMPs for masks named "*_m"), every other file goes in as
// it is; each entry deflated and sealed with the traditional zip encryption.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace skinpack {

struct PackedEntry {
  std::string name;
  std::vector<uint8_t> data;
};

// PNG bytes decoded to 8-bit RGBA rows; false with a reason when they are not a PNG.
bool DecodePng(const std::vector<uint8_t>& png, int& width, int& height,
               std::vector<uint8_t>& rgba, std::string& error);

// Bottom-up BMP files with a 4-byte row stride.
std::vector<uint8_t> WriteRgb565Bmp(int width, int height, const std::vector<uint8_t>& rgba);
// Grey levels from the alpha channel when the picture has one that is not all opaque, else
// from the red channel (masks are drawn in grey).
std::vector<uint8_t> WriteMaskBmp(int width, int height, const std::vector<uint8_t>& rgba);

// A zip archive of the entries; with a passphrase every entry is encrypted.
std::vector<uint8_t> BuildArchive(const std::vector<PackedEntry>& entries,
                                  const std::string& passphrase);

// The folder's files as archive entries (names relative, '/' between folders); pictures
// converted. Throws std::runtime_error naming the file that could not be read or converted.
std::vector<PackedEntry> CollectFolder(const std::filesystem::path& folder);

void PackFolder(const std::filesystem::path& folder, const std::filesystem::path& archive,
                const std::string& passphrase);

}  // namespace skinpack
