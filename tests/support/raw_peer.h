// Another process of the device that writes message frames on a device process's socket itself,
// byte for byte, instead of going through the platform's sending side (which would refuse what
// the receiver must refuse as well).
#pragma once

#include <win/device_sockets.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace qor::test {

// The wire form of a message between processes (80 bytes, little-endian): magic "QWM1", kind
// (1 send, 2 post, 3 thread post, 4 reply, 5 input), request id, target, message, wParam,
// lParam, dwData, payload size, status, result, then for input the window, time and point.
struct RawFrame {
  uint32_t kind = 1;
  uint64_t request = 0;
  uint32_t target = 0;
  uint32_t message = 0;
  uint64_t wParam = 0;
  uint64_t lParam = 0;
  uint64_t dwData = 0;
  uint32_t payloadBytes = 0;

  std::vector<unsigned char> Bytes() const {
    std::vector<unsigned char> b(80, 0);
    auto put = [&b](size_t at, const void* v, size_t n) { std::memcpy(b.data() + at, v, n); };
    const uint32_t magic = 0x314D5751;
    put(0, &magic, 4);
    put(4, &kind, 4);
    put(8, &request, 8);
    put(16, &target, 4);
    put(20, &message, 4);
    put(24, &wParam, 8);
    put(32, &lParam, 8);
    put(40, &dwData, 8);
    put(48, &payloadBytes, 4);
    return b;
  }
};

struct RawReply {
  bool arrived = false;
  uint64_t request = 0;
  uint32_t status = 0;  // 0 a window handled it, 1 it was not delivered
  int64_t result = 0;
};

// A connection to the socket of process `pid` of the device at `root`; -1 when there is none.
inline int ConnectRaw(const std::filesystem::path& root, pid_t pid) {
  const std::string path = qor::device::ProcessSocketPath(root, pid).string();
  sockaddr_un address{};
  if (path.empty() || path.size() >= sizeof address.sun_path) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

inline bool WriteAll(int fd, const std::vector<unsigned char>& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n <= 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

// The next answer on the connection (arrived false when none came within the time).
inline RawReply ReadReply(int fd, int timeoutMs = 5000) {
  using Clock = std::chrono::steady_clock;
  RawReply reply;
  unsigned char b[80];
  size_t have = 0;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (have < sizeof b) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{fd, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) return reply;
    ssize_t n = recv(fd, b + have, sizeof b - have, 0);
    if (n <= 0) return reply;
    have += static_cast<size_t>(n);
  }
  uint32_t kind = 0;
  std::memcpy(&kind, b + 4, 4);
  reply.arrived = kind == 4;
  std::memcpy(&reply.request, b + 8, 8);
  std::memcpy(&reply.status, b + 52, 4);
  std::memcpy(&reply.result, b + 56, 8);
  return reply;
}

}  // namespace qor::test
