// The top-level windows of the device as the screen last saw them: their places, their
// stacking and their shared surfaces, and what on the screen changed since the last look.
#pragma once

#include "compositor.h"
#include "rect_math.h"

#include <win/screen_link.h>

#include <memory>
#include <vector>

namespace qor::screen {

class WindowScene {
 public:
  // Reads the window list and the surfaces' damage; adds to `damage` (screen coordinates)
  // every place that must be composed again: windows that appeared, went, moved or changed
  // places in the stacking order, and what their owners drew.
  void Update(DamageList* damage);

  // The windows as layers, bottom to top; the pixels stay valid until the next Update.
  std::vector<Layer> Layers() const;
  const std::vector<screen_link::ScreenLayer>& Windows() const { return windows_; }
  // The surface of one visible top-level window, or null.
  const screen_link::SurfaceView* Surface(uint32_t hwnd) const;
  // Whether every visible window with an area has drawn at least once (a window that has not
  // shows as the plain white its surface would start with).
  bool EveryWindowDrawn() const;

 private:
  struct Entry {
    screen_link::ScreenLayer window;
    std::unique_ptr<screen_link::SurfaceView> surface;
  };
  std::vector<screen_link::ScreenLayer> windows_;
  std::vector<Entry> entries_;  // bottom to top, the same order as windows_
};

}  // namespace qor::screen
