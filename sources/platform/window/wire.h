// The messages that travel between processes over the local sockets: one fixed header,
// followed by the bytes of a WM_COPYDATA (or with them left in the connection's memory file).
#pragma once

#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>

#include <cstddef>
#include <cstdint>

namespace qor::window {

inline constexpr uint32_t kFrameMagic = 0x314D5751;  // "QWM1"
// The largest WM_COPYDATA that crosses processes (forecasts, templates and HTTP answers are far
// smaller); a peer that announces more is cut off.
inline constexpr uint32_t kMaxPayload = 32u << 20;

// kArena hands over the memory file of the connection (its descriptor travels with the header);
// kSendFromArena is a sent WM_COPYDATA whose bytes wait at the start of that file. Both go no
// further than the listener, which hands the second on as a kSend with its bytes.
enum FrameKind : uint32_t {
  kSend = 1,
  kPost = 2,
  kThreadPost = 3,
  kReply = 4,
  kInput = 5,
  kArena = 6,
  kSendFromArena = 7,
  // Hands over the read end of a pipe (its descriptor travels with the header): the sender's
  // posts, thread posts and input follow in the pipe, and what waits there stays readable once
  // the sender has ended.
  kPostPipe = 8,
};

// What a reply's status says. kBusy: the listener took nothing more on this connection (it holds
// as many as it may); it answers the send it names, or with request 0 whatever the peer writes
// next.
enum ReplyStatus : uint32_t {
  kHandled = 0,
  kNoWindow = 1,
  kBusy = 2,
};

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
  uint32_t status = 0;  // replies: a ReplyStatus
  int64_t result = 0;
  // kInput (target is the thread): the window (0: the thread's focus), time and screen point.
  uint32_t window = 0;
  uint32_t time = 0;
  int32_t x = 0;
  int32_t y = 0;
};

enum class WriteEnd {
  Written,
  TimedOut,  // nothing of the frame was written: the stream is still sound
  Broken,    // the peer is gone, or stopped taking bytes halfway: the connection must end
};
// Writes the header and then the payload. Until its first byte is out it waits for room in the
// socket until `deadline` (NowMs clock; 0 = no limit). A frame under way is finished even past
// the deadline while the peer keeps taking its bytes, and ends Broken once the peer has taken
// none for `quietMs`: a frame cut halfway is lost with its connection, and a sender whose limit
// passes while a large payload is still on its way gives up on the answer, not on the message.
// The descriptor may be non-blocking. `handOver`, when not -1, is a descriptor that travels with
// the header's first byte.
WriteEnd WriteFrame(int fd, const Frame& frame, const void* payload, size_t payloadBytes, uint64_t deadline,
                    uint64_t quietMs, int handOver = -1);
// Writes a frame without payload only when it fits at once; false when it did not (wholly).
bool WriteFrameNow(int fd, const Frame& frame);

// The socket address of process `pid` on the current device, in a folder only this user can
// enter; 0 when there is no such folder to be had.
socklen_t SocketAddress(pid_t pid, sockaddr_un& address);
// Whether the process at the other end of a connected socket runs as this user (and, when
// `expectedPid` is not 0, is that process).
bool PeerIsOwnUser(int fd, pid_t expectedPid);

}  // namespace qor::window
