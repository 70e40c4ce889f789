// The device screen in a desktop window (SDL2): the composed frame scaled up or down, the mouse
// as the pen and the keyboard as the device's keys. Only the screen program's display mode
// uses it; composing and the headless mode never reach SDL.
#pragma once

#include "screen_composer.h"

#include <memory>
#include <string>

namespace qor::screen {

struct DisplayOptions {
  // Window pixels per device pixel. 0: the largest whole number at which the screen fits the
  // desktop (or the fraction that fits, on a desktop smaller than the device's screen).
  double scale = 0;
};

// The zoom of the window: the scale asked for when the screen fits the desktop's usable area at
// it (a tenth of its height left for the window's frame), else the largest that fits; with none
// asked (0), the largest whole number that fits, or the fraction that fits on a small desktop.
double FittedScale(double asked, SIZE screen, SIZE usable);

// A desktop key (its SDL key code) as the device's virtual key; 0 for keys the device does not
// have.
unsigned DeviceKey(int desktopKey);

class SdlDisplay {
 public:
  // Null when no display can be opened (no desktop, no video driver).
  static std::unique_ptr<SdlDisplay> Open(const ScreenGeometry& geometry, const DisplayOptions& options,
                                          std::string* error);
  ~SdlDisplay();
  SdlDisplay(const SdlDisplay&) = delete;
  SdlDisplay& operator=(const SdlDisplay&) = delete;

  // Shows what changed in the composer's frame.
  void Present(ScreenComposer& composer);
  // Handles the window's events for up to `timeoutMs` (returning early after a Wake); false once
  // the window was closed or the program asked to end.
  bool HandleEvents(int timeoutMs);
  // From any thread: the screen changed (or `quit`: the program ends), so HandleEvents returns.
  static void Wake(bool quit);

 private:
  SdlDisplay() = default;
  bool HandleEvent(const void* event);
  struct Parts;
  std::unique_ptr<Parts> parts_;
  bool penDown_ = false;
  POINT pointer_{0, 0};  // where the mouse last was over the screen, for the wheel
};

}  // namespace qor::screen
