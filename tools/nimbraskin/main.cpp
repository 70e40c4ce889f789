// nimbraskin: writes the weather program's look into a program folder: "skins\default\layouts.dat"
// with the layouts the program opens, and the skin "Weather.dat" drawn here.
// Usage: nimbraskin <program folder>
#include "skin_packer.h"
#include "zip_builder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The Weather page: a gradient back, the city name as the title, and a hint line.
const char kWeatherLayout[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Layouts>
  <General Skin="Weather"><ScrollY Value="Auto"/>
    <DefaultFont Face="Tahoma" HeightPxl="13" Color="FFFFFF"/></General>
  <Layout Name="Weather"><Plugins>
    <Plugin Name="Back" Class="Qor.LSP.GradBackground"><Int Name="NoBackgrd" Value="1"/></Plugin>
    <Plugin Name="Head" Class="Qor.LSP.SimpleBackgrd" BoundRect="0,0,240,28"><Int Name="BackgrdColor" Value="5252880"/></Plugin>
    <Plugin Name="CityName" Class="Qor.LSP.SmartText" BoundRect="6,4,228,20"><Int Name="SelectionType" Value="0"/><Int Name="IsDynamic" Value="1"/><String Name="Control" Value="CityName"/><String Name="Text" Value=""/><String Name="Align" Value="Left"/></Plugin>
    <Plugin Name="Line" Class="Qor.LSP.Separator" BoundRect="0,28,240,3"/>
  </Plugins></Layout>
  <Rules><Default><UseLayout Name="Weather"/></Default></Rules>
</Layouts>)";

const char kIndex[] = R"(<?xml version="1.0" encoding="utf-8"?>
<skin><item>
  <Int Name="BackgrdOpacity" Value="200"/>
  <Bitmap Name="Separator" Image="Separator.bmp" Mask="Separator_m.bmp"/>
</item></skin>)";

std::vector<uint8_t> Text(const char* text) { return std::vector<uint8_t>(text, text + std::char_traits<char>::length(text)); }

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: nimbraskin <program folder>\n");
    return 2;
  }
  const std::filesystem::path skins = std::filesystem::path(argv[1]) / "skins" / "default";
  // A separator line: a bright middle row between two darker ones, fading at both ends.
  std::vector<uint8_t> separator(9 * 3 * 4), separatorMask(9 * 3 * 4);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 9; ++x) {
      uint8_t* p = &separator[(y * 9 + x) * 4];
      p[0] = y == 1 ? 240 : 140, p[1] = y == 1 ? 200 : 110, p[2] = 60, p[3] = 255;
      uint8_t* m = &separatorMask[(y * 9 + x) * 4];
      m[0] = m[1] = m[2] = (x == 0 || x == 8) ? 90 : 255, m[3] = 255;
    }
  std::vector<uint8_t> background(4 * 4 * 4, 0);
  const std::vector<zipwrite::ZipEntry> skin{
      {"Index.xml", Text(kIndex)},
      {"Separator.bmp", skinpack::WriteMaskBmp(9, 3, separator)},
      {"Separator_m.bmp", skinpack::WriteMaskBmp(9, 3, separatorMask)},
      {"Background_m.bmp", skinpack::WriteMaskBmp(4, 4, background)},
  };
  if (!WriteFile(skins / "layouts.dat", Zip({{"Weather.xml", Text(kWeatherLayout)}})) ||
      !WriteFile(skins / "Weather.dat", Zip(skin))) {
    std::fprintf(stderr, "nimbraskin: could not write below %s\n", argv[1]);
    return 1;
  }
  return 0;
}
