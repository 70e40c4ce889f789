// Makes and ends one hidden window, so that whatever a process starts once for its first window
// (the listener for messages from other processes) is running before a test counts threads.
#pragma once

#include "window/hidden_window.h"

namespace plugin_test {

inline bool WarmUpWindows() {
  CHiddenWindow window;
  const bool made = window.Create();
  window.Stop();
  return made;
}

}  // namespace plugin_test
