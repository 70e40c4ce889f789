// The busy cursor: a ring of dots in the middle of the screen while some program shows the
// wait cursor.
#pragma once

#include "pixels.h"

#include <vector>

namespace qor::screen {

class BusyCursor {
 public:
  // Sized for the device's dpi (a quarter inch across).
  explicit BusyCursor(int dpi);
  // Pixels of this colour are not drawn.
  static constexpr uint16_t kTransparent = 0xF81F;
  PixelSource Pixels() const;
  // Where it stands on a screen of this size: centred.
  POINT Origin(int screenWidth, int screenHeight) const;
  RECT Bounds(int screenWidth, int screenHeight) const;

 private:
  int size_;
  std::vector<uint16_t> pixels_;
};

}  // namespace qor::screen
