// What the control socket's commands do (see control_protocol.h): pictures from the composer,
// pen and keys into the window manager, waiting for the screen to settle.
#pragma once

#include "control_server.h"
#include "screen_composer.h"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace qor::screen {

class ControlCommands {
 public:
  explicit ControlCommands(ScreenComposer* composer) : composer_(composer) {}
  ControlReply Run(const std::string& line);
  // Makes waiting commands give up at once (the program is ending).
  void Cancel() { cancelled_ = true; }

 private:
  ControlReply Idle(int quietMs, int mostMs);
  // Whether the input on its way has been handled; input that stays unhandled for a few seconds
  // (its program ended, or is stuck) is left out from then on.
  bool InputHandled();
  ScreenComposer* composer_;
  std::atomic<bool> cancelled_{false};
  uint64_t ignoredInput_ = 0;
  uint64_t lastPending_ = 0;
  std::chrono::steady_clock::time_point pendingSince_{};
};

}  // namespace qor::screen
