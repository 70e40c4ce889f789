// earthtexture <earth.jpg> <output folder> <side>...: writes <folder>/<side>/Planes.bmp, the
// globe's surface strip (RGB565 bit-field BMP) for each face side given.
#include "earth_picture.h"
#include "earth_texture.h"
#include "skin_packer.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

// Exit 2 for a wrong command line or side, 1 for a picture that can't be read or a file that can't
// be written. Sides are processed in order, so strips already written stay on disk when a later
// side fails.
int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: earthtexture <earth.jpg> <output folder> <face side>...\n";
    return 2;
  }
  earthtexture::Picture picture;
  if (!earthtexture::ReadJpeg(argv[1], picture)) {
    std::cerr << "earthtexture: cannot read the picture " << argv[1] << "\n";
    return 1;
  }
  for (int i = 3; i < argc; ++i) {
    const int side = std::atoi(argv[i]);
    // side & (side - 1) is zero only for powers of two: 512 & 511 = 0, but 384 & 383 = 256.
    // Non-numeric text gives 0 from atoi and is refused by the lower bound.
    if (side < 2 || side > 4096 || (side & (side - 1)) != 0) {
      std::cerr << "earthtexture: the face side must be a power of two, not " << argv[i] << "\n";
      return 2;
    }
    const auto rgba = earthtexture::BuildStrip(picture, side);
    // The strip is six faces wide, 6 × side pixels by side pixels.
    const auto bmp = skinpack::WriteRgb565Bmp(6 * side, side, rgba);
    const std::filesystem::path folder = std::filesystem::path(argv[2]) / std::to_string(side);
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / "Planes.bmp", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    // The stream state after the write also covers a file that failed to open.
    if (!out) {
      std::cerr << "earthtexture: cannot write " << (folder / "Planes.bmp") << "\n";
      return 1;
    }
  }
  return 0;
}
