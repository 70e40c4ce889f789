#include <win/copy_data_room.h>

#include "transport.h"

namespace qor::window {

std::span<BYTE> CopyDataRoom::Take(HWND target, size_t bytes) {
  held_.reset();
  const pid_t pid = target ? ProcessOfRemoteWindow(target) : 0;
  if (!pid) return {};
  std::span<unsigned char> room;
  held_ = LendArena(pid, bytes, &room);
  if (!held_) return {};
  return {reinterpret_cast<BYTE*>(room.data()), room.size()};
}

}  // namespace qor::window
