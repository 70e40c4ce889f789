// The earth picture the globe's surfaces (and the local layer server's temperature maps) are made
// from: an equirectangular JPEG, read into RGB rows.
#pragma once

#include "earth_texture.h"

#include <string>

namespace earthtexture {

// The picture the build uses (the xplanet-images package's earth, installed by `make deps`).
const char* InstalledEarthPicture();

// Reads a JPEG into `picture`; false (picture empty) when the file is missing or not a JPEG.
bool ReadJpeg(const std::string& path, Picture& picture);

}  // namespace earthtexture
