// globeskin: writes the globe's skins into a program folder's "skins\default", one per screen
// class ("Globe" at 96 dpi, "GlobeMiddle" at 128, "GlobeDouble" at 192): the surface strip made
// by earthtexture, the country image and map.dat rasterised here from the countries' borders, the
// markers, bubble and zoom control drawn here, and the Index.xml values.
// Usage: globeskin <Weather.db> <earthtexture output folder> <program folder> <countries TopoJSON>
//                  <iso_3166-1.xml>
#include "country_borders.h"
#include "country_map.h"
#include "globe_art.h"
#include "skin_packer.h"
#include "zip_builder.h"

#include "citydb/cities_db_schema.h"
#include "citydb/fast_db.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using globeskin::Drawing;

// A file that cannot be opened gives an empty vector, which callers treat as failure.
std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteAll(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::error_code error;
  // Directory errors go into error and are not thrown; such a failure then shows up when the
  // stream cannot open.
  std::filesystem::create_directories(path.parent_path(), error);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // True only if the file opened and every byte was written.
  return static_cast<bool>(out);
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  // Little-endian; the top byte is widened to uint32_t before shifting, so it cannot reach the
  // sign bit of int.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// The face side of an RGB565 strip as earthtexture writes it (six square faces side by side).
int StripSide(const std::vector<uint8_t>& bmp) {
  // Checks the BMP signature and a 16-bit depth at offset 28 of the standard header; any failure
  // returns 0, which never equals a class's side.
  if (bmp.size() < 54 || bmp[0] != 'B' || bmp[1] != 'M' || (bmp[28] | (bmp[29] << 8)) != 16) return 0;
  const int width = static_cast<int>(Le32(bmp, 18)), height = static_cast<int>(Le32(bmp, 22));
  // Rows are padded to 4 bytes: for side 256 the width is 1536 and a row is 3072 bytes, so the
  // pixel data at the offset read from byte 10 must fit 786432 bytes.
  const size_t stride = (static_cast<size_t>(std::max(width, 0)) * 2 + 3) & ~size_t{3};
  // Negative (top-down) heights are refused, along with strips that are not six faces wide.
  if (height <= 0 || width != 6 * height || Le32(bmp, 10) + stride * height > bmp.size()) return 0;
  return height;
}

// ISO 3166-1 numeric codes ("756") to alpha-2 codes ("CH").
std::map<std::string, std::string> NumericToAlpha2(const char* isoFile) {
  std::map<std::string, std::string> codes;
  pugi::xml_document document;
  if (!document.load_file(isoFile)) return codes;
  for (const pugi::xml_node& entry : document.first_child().children("iso_3166_entry"))
    codes[entry.attribute("numeric_code").as_string()] = entry.attribute("alpha_2_code").as_string();
  return codes;
}

std::vector<uint8_t> GreyRgba(const std::vector<uint8_t>& values) {
  std::vector<uint8_t> rgba;
  rgba.reserve(values.size() * 4);
  // Country number n becomes the grey (n, n, n) with full alpha, so the mask image carries the
  // numbers.
  for (uint8_t v : values) rgba.insert(rgba.end(), {v, v, v, 255});
  return rgba;
}

void AddDrawing(std::vector<zipwrite::ZipEntry>& entries, const std::string& name, const Drawing& drawing) {
  std::vector<uint8_t> opaque = drawing.rgba;
  // The colour image is made opaque; transparency travels only in the mask written next.
  for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 255;
  entries.push_back({name + ".bmp", skinpack::WriteRgb565Bmp(drawing.width, drawing.height, opaque)});
  // the mask from the alpha channel (a fully transparent texel still has to read as 0)
  std::vector<uint8_t> mask(drawing.rgba.size());
  for (size_t i = 0; i < mask.size(); i += 4) mask[i] = mask[i + 1] = mask[i + 2] = drawing.rgba[i + 3], mask[i + 3] = 255;
  entries.push_back({name + "_m.bmp", skinpack::WriteMaskBmp(drawing.width, drawing.height, mask)});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr,
                 "usage: globeskin <Weather.db> <earthtexture output folder> <program folder> <countries TopoJSON> "
                 "<iso_3166-1.xml>\n");
    return 2;
  }
  const std::vector<uint8_t> database = ReadAll(argv[1]);
  CFastDB db;
  // An unreadable file reads as empty and fails here, before Attach is tried.
  if (database.empty() || !db.Attach(database.data(), static_cast<DWORD>(database.size()), &GUID_CitiesDatabase)) {
    std::fprintf(stderr, "globeskin: %s is not a cities database\n", argv[1]);
    return 1;
  }
  std::map<std::string, uint32_t> countryIds;  // alpha-2 -> identifier
  for (DWORD i = 0; i < db.FastDbGetCount(CITYDB_TABLE_COUNTRIES); ++i)
    if (const BYTE* record = db.FastDbGetRecord(CITYDB_TABLE_COUNTRIES, i)) {
      std::string code;
      // Short names are narrowed character by character for the alpha-2 lookup; a code seen twice
      // keeps the last identifier.
      for (LPCWSTR c = db.GetRecordString(record, COUNTRY_SHORT_NAME); *c; ++c) code += static_cast<char>(*c);
      countryIds[code] = FdbRecordDword(record, COUNTRY_ID);
    }
  std::vector<globeskin::CityPlace> cities;
  for (DWORD i = 0; i < db.FastDbGetCount(CITYDB_TABLE_CITIES); ++i)
    if (const BYTE* record = db.FastDbGetRecord(CITYDB_TABLE_CITIES, i))
      cities.push_back({FdbRecordDword(record, CITY_COUNTRY), static_cast<int32_t>(FdbRecordDword(record, CITY_LATITUDE)) / 60.0,
                        static_cast<int32_t>(FdbRecordDword(record, CITY_LONGITUDE)) / 60.0});

  // Each area of the borders belongs to the country of its ISO code; an area without one (or with
  // a code the database lacks) to the country most of the cities inside it belong to.
  std::vector<globeskin::CountryShape> shapes;
  try {
    shapes = globeskin::ReadTopoJsonCountries(argv[4]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "globeskin: %s\n", error.what());
    return 1;
  }
  const std::map<std::string, std::string> alpha2 = NumericToAlpha2(argv[5]);
  // An empty map means the file did not load or held no entries; without codes, every area would
  // fall back to the cities inside it.
  if (alpha2.empty()) {
    std::fprintf(stderr, "globeskin: no country codes in %s\n", argv[5]);
    return 1;
  }
  std::vector<globeskin::CountryArea> areas;
  for (const globeskin::CountryShape& shape : shapes) {
    uint32_t country = 0;
    if (auto code = alpha2.find(shape.numericCode); code != alpha2.end())
      if (auto id = countryIds.find(code->second); id != countryIds.end()) country = id->second;
    // areas keeps pointers into the rings of shapes, so shapes must not be resized while areas is
    // in use.
    areas.push_back({country, &shape.rings});
  }

  struct SkinClass {
    const char* name;
    double scale;
    int side;
    const char* weatherSkin;
  };
  // Globe and GlobeMiddle both use side 256, so they read the same Planes.bmp and get identical
  // country maps; only the drawings and Index.xml scale differ.
  const SkinClass classes[] = {{"Globe", 1.0, 256, "Weather"}, {"GlobeMiddle", 4.0 / 3.0, 256, "WeatherMiddle"},
                               {"GlobeDouble", 2.0, 512, "WeatherDouble"}};
  const std::filesystem::path skins = std::filesystem::path(argv[3]) / "skins" / "default";
  for (const SkinClass& skin : classes) {
    // Strips are looked up as <earthtexture folder>/<side>/Planes.bmp.
    const std::vector<uint8_t> planes = ReadAll(std::filesystem::path(argv[2]) / std::to_string(skin.side) / "Planes.bmp");
    const int side = StripSide(planes);
    if (side != skin.side) {
      std::fprintf(stderr, "globeskin: no %d-texel surface strip below %s\n", skin.side, argv[2]);
      return 1;
    }
    // Rebuilt for each class; areas and cities are the same each time, so only side changes the
    // result.
    const globeskin::CountryMap map = globeskin::BuildCountryMap(areas, cities, side);
    std::vector<uint8_t> mapDat;
    // Each identifier is written as four little-endian bytes in ids order, so country number n
    // sits at offset 4 × (n − 1).
    for (uint32_t id : map.ids)
      for (int shift = 0; shift < 32; shift += 8) mapDat.push_back(static_cast<uint8_t>(id >> shift));
    std::vector<zipwrite::ZipEntry> entries{
        {"Index.xml", [&] { const std::string t = globeskin::GlobeIndex(skin.scale, skin.weatherSkin); return std::vector<uint8_t>(t.begin(), t.end()); }()},
        {"Planes.bmp", planes, true},
        {"countries.bmp", skinpack::WriteMaskBmp(6 * side, side, GreyRgba(map.numbers)), true},
        {"map.dat", mapDat},
    };
    // Rounds half up: 14 gives 19 at scale 4/3 and 28 at scale 2.
    const auto px = [&](int v) { return static_cast<int>(v * skin.scale + 0.5); };
    AddDrawing(entries, "City", globeskin::DrawMarker(px(9), 0xFF5A30));
    AddDrawing(entries, "CitySelect", globeskin::DrawMarker(px(13), 0xFFD800));
    AddDrawing(entries, "CityInfoBubble", globeskin::DrawBubble(skin.scale));
    AddDrawing(entries, "Zoom", globeskin::DrawZoomControl(skin.scale));
    AddDrawing(entries, "DefaultFlag", globeskin::DrawDefaultFlag(skin.scale));
    AddDrawing(entries, "CheckBox", globeskin::DrawCheckBoxStrip(px(14)));
    AddDrawing(entries, "RadioButton", globeskin::DrawRadioButtonStrip(px(14)));
    const auto zip = zipwrite::BuildZip(entries, "", [](int i) { return static_cast<uint8_t>(i * 41 + 3); });
    // Written to skins\default\<class name>.dat, for example GlobeDouble.dat.
    if (!WriteAll(skins / (std::string(skin.name) + ".dat"), zip)) {
      std::fprintf(stderr, "globeskin: could not write below %s\n", skins.c_str());
      return 1;
    }
  }
  return 0;
}
