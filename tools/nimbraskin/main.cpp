// nimbraskin: writes the weather program's look into a program folder: "skins\default\layouts.dat"
// with the layouts the program opens, and its skins drawn here, one per screen class ("Weather"
// at 96 dpi, "WeatherMiddle" at 128, "WeatherDouble" at 192): the row sizes, fonts and places,
// and the weather condition strips.
// With a resource folder, also the program's icon (a sun behind a cloud at 16, 32 and 64 pixels)
// as "nimbra.ico" and the resource script "Nimbra.rcs" that puts it into the program as icon 101.
// Usage: nimbraskin <program folder> [<resource folder>]
#include "globe_layouts.h"
#include "image_files.h"
#include "layouts.h"
#include "skin_packer.h"
#include "weather_icons.h"
#include "weather_pictures.h"
#include "zip_builder.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Text(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

std::vector<uint8_t> Zip(const std::vector<zipwrite::ZipEntry>& entries) {
  return zipwrite::BuildZip(entries, "", [](int i) { return static_cast<uint8_t>(i * 29 + 7); });
}

// A separator line: a bright middle row between two darker ones, fading at both ends.
void AddSeparator(std::vector<zipwrite::ZipEntry>& entries) {
  std::vector<uint8_t> separator(9 * 3 * 4), separatorMask(9 * 3 * 4);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 9; ++x) {
      uint8_t* p = &separator[(y * 9 + x) * 4];
      p[0] = y == 1 ? 240 : 140, p[1] = y == 1 ? 200 : 110, p[2] = 60, p[3] = 255;
      uint8_t* m = &separatorMask[(y * 9 + x) * 4];
      m[0] = m[1] = m[2] = (x == 0 || x == 8) ? 90 : 255, m[3] = 255;
    }
  entries.push_back({"Separator.bmp", skinpack::WriteMaskBmp(9, 3, separator)});
  entries.push_back({"Separator_m.bmp", skinpack::WriteMaskBmp(9, 3, separatorMask)});
}

// A condition strip with its mask: the picture's colours and its coverage as a grey mask.
void AddStrip(std::vector<zipwrite::ZipEntry>& entries, const std::string& name, int cell) {
  const std::vector<uint8_t> rgba = nimbraskin::DrawConditionStrip(cell);
  const int height = cell * nimbraskin::kConditionCount;
  std::vector<uint8_t> opaque = rgba;
  for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
  entries.push_back({name + ".bmp", skinpack::WriteRgb565Bmp(cell, height, opaque)});
  entries.push_back({name + "_m.bmp", skinpack::WriteMaskBmp(cell, height, rgba)});
}

std::vector<uint8_t> BuildSkin(double scale) {
  const auto px = [scale](int value) { return static_cast<int>(std::lround(value * scale)); };
  std::vector<zipwrite::ZipEntry> entries{{"Index.xml", Text(nimbraskin::SkinIndex(scale))}};
  AddSeparator(entries);
  std::vector<uint8_t> background(4 * 4 * 4, 0);
  entries.push_back({"Background_m.bmp", skinpack::WriteMaskBmp(4, 4, background)});
  AddStrip(entries, "weather_large", px(nimbraskin::kLargeIcon));
  AddStrip(entries, "weather_medium", px(nimbraskin::kMediumIcon));
  AddStrip(entries, "weather", px(nimbraskin::kSmallIcon));
  return Zip(entries);
}

// The program's icon file and the resource script naming it.
bool WriteProgramIcon(const std::filesystem::path& folder) {
  std::vector<todayskin::IconImage> images;
  const todayskin::Picture picture = todayskin::TodayIconFrame(0, 1);
  for (int side : {16, 32, 64}) images.push_back({side, side, picture.Render(side, side)});
  const std::string script = "// Written by nimbraskin.\nicon 101 \"nimbra.ico\"\n";
  return WriteFile(folder / "nimbra.ico", todayskin::IconFile(images)) &&
         WriteFile(folder / "Nimbra.rcs", Text(script));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: nimbraskin <program folder> [<resource folder>]\n");
    return 2;
  }
  if (argc == 3 && !WriteProgramIcon(argv[2])) {
    std::fprintf(stderr, "nimbraskin: could not write below %s\n", argv[2]);
    return 1;
  }
  const std::filesystem::path skins = std::filesystem::path(argv[1]) / "skins" / "default";
  std::vector<zipwrite::ZipEntry> layouts;
  for (const auto& [name, xml] : nimbraskin::Layouts()) layouts.push_back({name + ".xml", Text(xml)});
  for (const auto& [name, xml] : nimbraskin::GlobeLayouts()) layouts.push_back({name + ".xml", Text(xml)});
  if (!WriteFile(skins / "layouts.dat", Zip(layouts)) || !WriteFile(skins / "Weather.dat", BuildSkin(1.0)) ||
      !WriteFile(skins / "WeatherMiddle.dat", BuildSkin(4.0 / 3.0)) ||
      !WriteFile(skins / "WeatherDouble.dat", BuildSkin(2.0))) {
    std::fprintf(stderr, "nimbraskin: could not write below %s\n", argv[1]);
    return 1;
  }
  return 0;
}
