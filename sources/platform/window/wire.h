// The messages that travel between processes over the local sockets: one fixed header,
// followed by the bytes of a WM_COPYDATA.
#pragma once

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

#include <cstddef>
#include <cstdint>

namespace qor::window {

inline constexpr uint32_t kFrameMagic = 0x314D5751;  // "QWM1"
inline constexpr uint32_t kMaxPayload = 256u << 20;

enum FrameKind : uint32_t { kSend = 1, kPost = 2, kThreadPost = 3, kReply = 4, kInput = 5 };

struct Frame {
  uint32_t magic = kFrameMagic;
  uint32_t kind = 0;
  uint64_t request = 0;
  uint32_t target = 0;  // window handle, or thread id for kThreadPost
  uint32_t message = 0;
  uint64_t wParam = 0;
  int64_t lParam = 0;
  uint64_t dwData = 0;
  uint32_t payloadBytes = 0;
  uint32_t status = 0;  // replies: 0 handled, 1 no such window
  int64_t result = 0;
  // kInput (target is the thread): the window (0: the thread's focus), time and screen point.
  uint32_t window = 0;
  uint32_t time = 0;
  int32_t x = 0;
  int32_t y = 0;
};

// Reads exactly `size` bytes; false at the end of the stream or on an error.
bool ReadExact(int fd, void* data, size_t size);
// Writes the header and then the payload; false when the peer is gone.
bool WriteFrame(int fd, const Frame& frame, const void* payload, size_t payloadBytes);
// The socket address of process `pid` on the current device.
socklen_t SocketAddress(pid_t pid, sockaddr_un& address);

}  // namespace qor::window
