// Room where a thread builds the bytes of a WM_COPYDATA it is going to send to a window of another
// process, so that SendMessage hands them over from where they were written instead of copying
// them on the way (a large answer built piece by piece, say). The receiver gets its own copy as
// with any WM_COPYDATA: nothing about the message changes, only the copy the sender saves.
#pragma once

#include <win/types.h>

#include <cstddef>
#include <memory>
#include <span>

namespace qor::window {

class CopyDataRoom {
 public:
  CopyDataRoom() = default;
  CopyDataRoom(const CopyDataRoom&) = delete;
  CopyDataRoom& operator=(const CopyDataRoom&) = delete;

  // Room for at least `bytes` for a WM_COPYDATA from this thread to `target`, or empty when there
  // is none to be had (the window is of this process or gone, this thread has not sent to its
  // process yet or waits for an answer from it now, or a message of that size goes another way).
  // Build the message at its start and send it from there with lpData at its start. The room
  // stays valid until the next Take, Release or the object's end, and only for sends of the thread
  // that took it; while it is held, the thread's other messages to that process leave it alone.
  std::span<BYTE> Take(HWND target, size_t bytes);
  void Release() { held_.reset(); }

 private:
  std::shared_ptr<void> held_;
};

}  // namespace qor::window
