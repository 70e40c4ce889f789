/*
 * Reads a JPEG file with libjpeg into a Picture of RGB rows. Any source colour space is converted
 * to RGB. The library's fatal errors are turned into a false return through setjmp and longjmp, in
 * place of libjpeg's default handler.
 */
#include "earth_picture.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>

namespace earthtexture {
namespace {

// `manager` must stay the first member, so that the jpeg_error_mgr pointer libjpeg keeps can be
// cast back to the whole struct.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// error_exit must not return to libjpeg; this jumps back to the setjmp in ReadJpeg.
void OnJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

}  // namespace

// QOR_EARTH_PICTURE is a macro supplied to the build.
const char* InstalledEarthPicture() { return QOR_EARTH_PICTURE; }

bool ReadJpeg(const std::string& path, Picture& picture) {
  picture = Picture{};
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  jpeg_decompress_struct info{};
  JpegError error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = OnJpegError;
  // A nonzero result means a libjpeg error jumped here. The decoder and file are released, and the
  // picture is reset so a half-filled one is never returned.
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    picture = Picture{};
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  // Set between reading the header and starting decompression, so that grayscale input also comes
  // out as three bytes a pixel.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  picture.width = static_cast<int>(info.output_width);
  picture.height = static_cast<int>(info.output_height);
  picture.rgb.assign(static_cast<size_t>(picture.width) * picture.height * 3, 0);
  while (info.output_scanline < info.output_height) {
    // Each call decodes one scanline directly into its row of the picture's buffer.
    JSAMPROW row = &picture.rgb[static_cast<size_t>(info.output_scanline) * picture.width * 3];
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  // A decode that yields zero width or height counts as failure.
  return picture.width > 0 && picture.height > 0;
}

}  // namespace earthtexture
