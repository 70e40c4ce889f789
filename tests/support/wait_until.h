// The one wait of the tests: a test waits for the state it checks, polling it on the steady clock
// until it holds or the time allowed has passed. The limit is time, never a count of tries, so it
// means the same on a loaded machine.
#pragma once

#include <chrono>
#include <thread>
#include <utility>

namespace qor::test {

using namespace std::chrono_literals;

// Checks `condition` every `step` until it holds (true) or `deadline` has passed since the call
// (false). The condition is checked once more after the time is up, so a state reached while the
// waiting thread was not scheduled still counts.
template <class Condition>
bool WaitUntil(Condition&& condition, std::chrono::milliseconds deadline = 20s,
               std::chrono::milliseconds step = 5ms) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(step);
  }
  return static_cast<bool>(std::forward<Condition>(condition)());
}

}  // namespace qor::test
