/*
 * Turns a folder tree into archive entries and writes the archive. CollectFolder gathers every
 * regular file below the folder and sorts the paths, so entry order does not depend on directory
 * iteration. It reads each file and converts .png files of any case to BMP through DecodePng and
 * the BMP writers. PackFolder passes the entries to BuildArchive and writes the result over the
 * target file.
 */
#include "skin_packer.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace skinpack {
namespace {

std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  // Reads the whole file as raw bytes; an empty file gives an empty vector.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::vector<PackedEntry> CollectFolder(const std::filesystem::path& folder) {
  if (!std::filesystem::is_directory(folder)) throw std::runtime_error("not a folder: " + folder.string());
  std::vector<std::filesystem::path> files;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
    if (item.is_regular_file()) files.push_back(item.path());
  }
  // Paths are sorted by full path, which fixes the entry order from one run to the next.
  std::sort(files.begin(), files.end());
  std::vector<PackedEntry> entries;
  for (const auto& file : files) {
    // The name is relative to the folder, with '/' between folders on every platform.
    std::string name = std::filesystem::relative(file, folder).generic_string();
    std::vector<uint8_t> data = ReadAll(file);
    if (Lower(file.extension().string()) == ".png") {
      int width = 0, height = 0;
      std::vector<uint8_t> rgba;
      std::string error;
      if (!DecodePng(data, width, height, rgba, error))
        throw std::runtime_error(file.string() + ": " + error);
      const std::string stem = file.stem().string();
      // A stem ending in "_m" in any case picks the mask writer: "Button_M.png" becomes a mask,
      // "button.png" becomes RGB565.
      data = EndsWith(Lower(stem), "_m") ? WriteMaskBmp(width, height, rgba)
                                         : WriteRgb565Bmp(width, height, rgba);
      // The extension is cut by its length and ".bmp" added: "ui/Back.PNG" becomes "ui/Back.bmp".
      name = name.substr(0, name.size() - file.extension().string().size()) + ".bmp";
    }
    entries.push_back(PackedEntry{name, std::move(data)});
  }
  return entries;
}

void PackFolder(const std::filesystem::path& folder, const std::filesystem::path& archive,
                const std::string& passphrase) {
  const std::vector<uint8_t> zip = BuildArchive(CollectFolder(folder), passphrase);
  std::ofstream out(archive, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + archive.string());
  out.write(reinterpret_cast<const char*>(zip.data()), static_cast<std::streamsize>(zip.size()));
  // The stream is checked again after the write, so a failed write also throws.
  if (!out) throw std::runtime_error("cannot write " + archive.string());
}

}  // namespace skinpack
