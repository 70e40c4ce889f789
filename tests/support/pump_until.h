// WaitUntil for a thread that owns windows: between checks it handles the thread's messages (a
// window made by the test answers, paints and runs its timers only while its thread does).
#pragma once

#include "wait_until.h"

#include <windows.h>

namespace qor::test {

// Handles this thread's messages until `condition` holds (true) or `deadline` has passed (false).
// The condition is checked before each message is handled, so a condition that takes a message
// from the queue itself sees every one.
template <class Condition>
bool PumpUntil(Condition&& condition, std::chrono::milliseconds deadline = 20s) {
  return WaitUntil(
      [&] {
        MSG msg;
        while (!condition()) {
          if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
          TranslateMessage(&msg);
          DispatchMessageW(&msg);
        }
        return true;
      },
      deadline, 1ms);
}

}  // namespace qor::test
