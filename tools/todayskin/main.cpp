// todayskin: draws the Today item's skins and the pictures built into its library.
//   todayskin <skins folder> <resource folder>
// Skins: "<skins>/Default" with the icon sets (16_16, 32_32, 64_64.zip and their _vga twins: one
// 24-bit BMP each, picture half | mask half, 31 square cells for the condition codes 0-30) and
// the clock (apl_Clock, apl_HArrow, apl_MArrow.zip and _vga twins: one marker-cut cell whose
// anchor is the dial's centre or the hand's pivot; hands point to 3 o'clock); "<skins>/Contrast"
// with a dark clock only (its icon sets fall back to the default skin's).
// Resources: bitmaps 107 and 109 (the item's icon frames at 20 and 40 pixels), icons 111 (the
// condition icon drawn when no icon set can be loaded) and 112 (the tab icon), and the script
// "Tessoly.rcs" that names them.
#include "image_files.h"
#include "weather_pictures.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace {

using namespace todayskin;

// The icon set of cell side `side` as a zip holding its BMP.
std::vector<uint8_t> IconSet(int side, const std::string& entry) {
  std::vector<uint8_t> rows;
  for (int code = 0; code < kConditionCount; ++code) AppendStripCell(rows, ConditionPicture(code).Render(side, side), side);
  return SingleEntryZip(entry, Bmp24(side * 2, side * kConditionCount, rows));
}

// One marker-cut cell: the anchor marked in the mask half, the cell closed on its last row.
std::vector<uint8_t> MarkedImage(const Picture& picture, int side, int anchorX, int anchorY, const std::string& entry) {
  std::vector<uint8_t> rows;
  AppendStripCell(rows, picture.Render(side, side), side);
  auto mark = [&](int x, int y) {
    uint8_t* p = &rows[(static_cast<size_t>(y) * side * 2 + side + x) * 3];
    p[2] ^= 1;  // unequal channels make a marker; red, the opacity, stays
  };
  mark(anchorX, anchorY);
  mark(0, side - 1);
  return SingleEntryZip(entry, Bmp24(side * 2, side, rows));
}

void WriteClock(const std::filesystem::path& folder, const std::string& suffix, int scale, bool dark) {
  Picture face = ClockFace();
  if (dark) {
    Picture darkFace;
    darkFace.Add(Circle(0.5, 0.5, 0.5), Colour{230, 230, 230});
    darkFace.Add(Circle(0.5, 0.5, 0.46), Colour{24, 28, 36});
    for (int i = 0; i < 12; ++i) {
      const double a = i * M_PI / 6;
      darkFace.Add(Circle(0.5 + std::cos(a) * 0.38, 0.5 + std::sin(a) * 0.38, i % 3 ? 0.02 : 0.035), Colour{240, 200, 60});
    }
    face = darkFace;
  }
  const Colour hand = dark ? Colour{240, 240, 240} : Colour{30, 36, 48};
  const int faceSide = 30 * scale, minuteSide = 26 * scale, hourSide = 18 * scale;
  WriteBytes(folder / ("apl_Clock" + suffix + ".zip"), MarkedImage(face, faceSide, faceSide / 2, faceSide / 2, "clock.bmp"));
  WriteBytes(folder / ("apl_MArrow" + suffix + ".zip"),
             MarkedImage(ClockHand(0.5, 0.44, 0.045, hand), minuteSide, minuteSide / 2, minuteSide / 2, "minute.bmp"));
  WriteBytes(folder / ("apl_HArrow" + suffix + ".zip"),
             MarkedImage(ClockHand(0.5, 0.42, 0.07, Colour{200, 40, 40}), hourSide, hourSide / 2, hourSide / 2, "hour.bmp"));
}

std::vector<uint8_t> TodayIconStrip(int side, int frames) {
  std::vector<uint8_t> rows;
  for (int f = 0; f < frames; ++f) AppendStripCell(rows, TodayIconFrame(f, frames).Render(side, side), side);
  return Bmp24(side * 2, side * frames, rows);
}

IconImage Icon(const Picture& picture, int width, int height) { return {width, height, picture.Render(width, height)}; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: todayskin <skins folder> <resource folder>\n");
    return 2;
  }
  try {
    const std::filesystem::path skins = argv[1], resources = argv[2];
    const std::filesystem::path standard = skins / "Default";
    for (int side : {16, 32, 64}) {
      const std::string name = std::to_string(side) + "_" + std::to_string(side);
      WriteBytes(standard / (name + ".zip"), IconSet(side, name + ".bmp"));
      WriteBytes(standard / (name + "_vga.zip"), IconSet(side, name + "_vga.bmp"));
    }
    WriteClock(standard, "", 1, false);
    WriteClock(standard, "_vga", 2, false);
    WriteClock(skins / "Contrast", "", 1, true);
    WriteClock(skins / "Contrast", "_vga", 2, true);

    WriteBytes(resources / "today_icon.bmp", TodayIconStrip(20, 5));
    WriteBytes(resources / "today_icon_vga.bmp", TodayIconStrip(40, 5));
    WriteBytes(resources / "condition.ico",
               IconFile({Icon(ConditionPicture(2), 16, 16), Icon(ConditionPicture(2), 32, 32), Icon(ConditionPicture(2), 64, 64)}));
    WriteBytes(resources / "tab.ico", IconFile({Icon(TabIcon(), 24, 22), Icon(TabIcon(), 16, 14), Icon(TabIcon(), 12, 11)}));
    std::ofstream script(resources / "Tessoly.rcs", std::ios::trunc);
    script << "// Written by todayskin.\n"
              "bitmap 107 \"today_icon.bmp\"\n"
              "bitmap 109 \"today_icon_vga.bmp\"\n"
              "icon 111 \"condition.ico\"\n"
              "icon 112 \"tab.ico\"\n";
    if (!script.flush()) throw std::runtime_error("cannot write the resource script");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "todayskin: %s\n", error.what());
    return 1;
  }
  return 0;
}
