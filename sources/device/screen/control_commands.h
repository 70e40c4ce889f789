// What the control socket's commands do (see control_protocol.h): pictures from the composer,
// pen and keys into the window manager, waiting for the screen to settle.
#pragma once

#include "control_server.h"
#include "screen_composer.h"

#include <atomic>

namespace qor::screen {

class ControlCommands {
 public:
  explicit ControlCommands(ScreenComposer* composer) : composer_(composer) {}
  ControlReply Run(const std::string& line);
  // Makes waiting commands give up at once (the program is ending).
  void Cancel() { cancelled_ = true; }

 private:
  ControlReply Idle(int quietMs, int mostMs);
  ScreenComposer* composer_;
  std::atomic<bool> cancelled_{false};
};

}  // namespace qor::screen
