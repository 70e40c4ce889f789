// earthtexture <earth.jpg> <output folder> <side>...: writes <folder>/<side>/Planes.bmp, the
// globe's surface strip (RGB565 bit-field BMP) for each face side given.
#include "earth_texture.h"
#include "skin_packer.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void OnJpegError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

bool ReadJpeg(const std::string& path, earthtexture::Picture& picture) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  jpeg_decompress_struct info{};
  JpegError error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = OnJpegError;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  picture.width = static_cast<int>(info.output_width);
  picture.height = static_cast<int>(info.output_height);
  picture.rgb.assign(static_cast<size_t>(picture.width) * picture.height * 3, 0);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = &picture.rgb[static_cast<size_t>(info.output_scanline) * picture.width * 3];
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  return picture.width > 0 && picture.height > 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: earthtexture <earth.jpg> <output folder> <face side>...\n";
    return 2;
  }
  earthtexture::Picture picture;
  if (!ReadJpeg(argv[1], picture)) {
    std::cerr << "earthtexture: cannot read the picture " << argv[1] << "\n";
    return 1;
  }
  for (int i = 3; i < argc; ++i) {
    const int side = std::atoi(argv[i]);
    if (side < 2 || side > 4096 || (side & (side - 1)) != 0) {
      std::cerr << "earthtexture: the face side must be a power of two, not " << argv[i] << "\n";
      return 2;
    }
    const auto rgba = earthtexture::BuildStrip(picture, side);
    const auto bmp = skinpack::WriteRgb565Bmp(6 * side, side, rgba);
    const std::filesystem::path folder = std::filesystem::path(argv[2]) / std::to_string(side);
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / "Planes.bmp", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
    if (!out) {
      std::cerr << "earthtexture: cannot write " << (folder / "Planes.bmp") << "\n";
      return 1;
    }
  }
  return 0;
}
