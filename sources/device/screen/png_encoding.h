// PNG pictures of RGB565 pixels, for the control socket's screenshots.
#pragma once

#include "pixels.h"

#include <vector>

namespace qor::screen {

// An 8-bit RGB PNG of the pixels; empty when they can't be encoded.
std::vector<uint8_t> EncodePng(const PixelSource& pixels);

}  // namespace qor::screen
