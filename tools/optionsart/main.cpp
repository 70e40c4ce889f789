// optionsart: draws the pictures built into the options programs and the Control Panel applet.
//   optionsart <folder>
// Writes "options.ico" (a cloud over a gear, 16, 32 and 64 pixels: the applet's entry and the
// about box), "folder16.bmp" and "folder32.bmp" (a folder on magenta, the colour the folder
// chooser's image list takes as transparent).
#include "image_files.h"
#include "raster.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

using namespace todayskin;

Picture OptionsPicture() {
  Picture picture;
  const Colour gear{90, 100, 116};
  for (int i = 0; i < 8; ++i) {
    const double a = i * M_PI / 4;
    picture.Add(Capsule(0.62, 0.62, 0.62 + std::cos(a) * 0.3, 0.62 + std::sin(a) * 0.3, 0.06), gear);
  }
  picture.Add(Circle(0.62, 0.62, 0.25), gear);
  picture.Add(Circle(0.62, 0.62, 0.1), Colour{235, 238, 242});
  const Colour cloud{250, 250, 252};
  const Colour edge{70, 130, 200};
  picture.Add(Circle(0.26, 0.42, 0.17), edge);
  picture.Add(Circle(0.46, 0.32, 0.21), edge);
  picture.Add(Rectangle(0.1, 0.42, 0.66, 0.58), edge);
  picture.Add(Circle(0.26, 0.42, 0.14), cloud);
  picture.Add(Circle(0.46, 0.32, 0.18), cloud);
  picture.Add(Rectangle(0.13, 0.42, 0.63, 0.55), cloud);
  return picture;
}

Picture FolderPicture() {
  Picture picture;
  picture.Add(Rectangle(0.0, 0.0, 1.0, 1.0), Colour{255, 0, 255});
  picture.Add(Polygon({{0.06, 0.2}, {0.4, 0.2}, {0.48, 0.3}, {0.94, 0.3}, {0.94, 0.86}, {0.06, 0.86}}), Colour{180, 130, 20});
  picture.Add(Rectangle(0.1, 0.38, 0.9, 0.82), Colour{244, 200, 80});
  return picture;
}

IconImage Icon(const Picture& picture, int side) { return IconImage{side, side, picture.Render(side, side)}; }

std::vector<uint8_t> Opaque(const Picture& picture, int side) {
  const std::vector<uint8_t> rgba = picture.Render(side, side);
  std::vector<uint8_t> rgb;
  for (size_t i = 0; i < rgba.size(); i += 4) rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
  return Bmp24(side, side, rgb);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: optionsart <folder>\n");
    return 2;
  }
  try {
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const Picture options = OptionsPicture();
    WriteBytes(folder / "options.ico", IconFile({Icon(options, 16), Icon(options, 32), Icon(options, 64)}));
    WriteBytes(folder / "folder16.bmp", Opaque(FolderPicture(), 16));
    WriteBytes(folder / "folder32.bmp", Opaque(FolderPicture(), 32));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "optionsart: %s\n", error.what());
    return 1;
  }
  return 0;
}
