#include "wire.h"

#include "device_state.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/uio.h>
#include <unistd.h>

namespace qor::window {

bool ReadExact(int fd, void* data, size_t size) {
  auto* p = static_cast<char*>(data);
  while (size) {
    ssize_t n = read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool WriteFrame(int fd, const Frame& frame, const void* payload, size_t payloadBytes) {
  iovec parts[2] = {{const_cast<Frame*>(&frame), sizeof frame}, {const_cast<void*>(payload), payloadBytes}};
  int count = payloadBytes ? 2 : 1;
  iovec* iov = parts;
  while (count) {
    msghdr header{};
    header.msg_iov = iov;
    header.msg_iovlen = static_cast<size_t>(count);
    ssize_t n = sendmsg(fd, &header, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    auto left = static_cast<size_t>(n);
    while (count && left >= iov->iov_len) {
      left -= iov->iov_len;
      ++iov;
      --count;
    }
    if (count) {
      iov->iov_base = static_cast<char*>(iov->iov_base) + left;
      iov->iov_len -= left;
    }
  }
  return true;
}

// The socket of process `pid` on the current device: a file under run/sockets, or, when that
// path is too long for a socket address, an abstract name derived from it.
socklen_t SocketAddress(pid_t pid, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  auto folder = RunPath("sockets");
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::string path = (folder / std::to_string(pid)).string();
  if (path.size() < sizeof address.sun_path) {
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
  }
  std::string name = "qor-window-" + std::to_string(std::hash<std::string>{}(folder.string())) + "-" +
                     std::to_string(pid);
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

}  // namespace qor::window
