// Shared pieces of the wait machinery inside the kernel area.
#pragma once

#include <win/handle_table.h>

#include <chrono>
#include <optional>

namespace qor::kernel {

using Clock = std::chrono::steady_clock;

// The moment a wait of `milliseconds` started now ends; none for INFINITE.
inline std::optional<Clock::time_point> DeadlineAfter(DWORD milliseconds) {
  if (milliseconds == INFINITE) return std::nullopt;
  return Clock::now() + std::chrono::milliseconds(milliseconds);
}

// Waitables that give an exit code: threads (ours and a child process's main thread) and
// processes. Fields are read with WaitLock held.
class ExitCodeObject : public Waitable {
 public:
  virtual DWORD ExitCodeLocked() const = 0;
};

}  // namespace qor::kernel
