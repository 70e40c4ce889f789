/*
 * Speaks the screen program's line protocol over a Unix stream socket. Connect sets up the socket,
 * retrying while the program starts, and gives every receive a timeout. Call sends one
 * newline-ended command and reads a reply line: "ok" with optional text, "png <size>" followed by
 * that many raw bytes, or an error. buffered_ holds bytes read past a line, so ReadLine and
 * ReadBytes share it and replies must be read in order.
 */
#include "control_client.h"

#include <win/device.h>
#include <win/device_sockets.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace qor::screen {
namespace {

// A picture larger than any screen the device can have is a broken reply, not a picture.
constexpr size_t kMostPictureBytes = 64u << 20;
// The limit applies to each recv, not to a whole reply; 150 seconds stays above the 120-second
// longest wait a command accepts.
constexpr int kMostReplySeconds = 150;

}  // namespace

std::filesystem::path ControlSocketPath() { return qor::device::SocketPath(qor::device::Root(), "screen.sock"); }

bool SocketAddressOf(const std::filesystem::path& socket, sockaddr_un* address, std::string* error) {
  const std::string path = socket.string();
  // sun_path must hold the path plus its terminating zero, so a path of sizeof sun_path characters
  // or more is refused.
  if (path.empty() || path.size() >= sizeof address->sun_path) {
    *error = path.empty() ? "no socket path fits the device's folder" : "socket path too long: " + path;
    return false;
  }
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

ControlClient::~ControlClient() {
  if (fd_ >= 0) close(fd_);
}

// Any old connection and its buffered bytes are dropped, and the socket is kept so Call can
// connect to it again.
bool ControlClient::Connect(const std::filesystem::path& socket, int waitMs, std::string* error) {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  buffered_.clear();
  socket_ = socket;
  sockaddr_un address{};
  if (!SocketAddressOf(socket, &address, error)) return false;
  const std::string path = socket.string();
  // With waitMs 0 the deadline has passed after the first failed attempt, so there is exactly one
  // try.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    // Each attempt uses a fresh socket, because one whose connect failed is closed.
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
      *error = std::strerror(errno);
      return false;
    }
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      // The longest command waits two minutes; a screen program that says nothing for longer
      // than that is stuck, and the caller hears so instead of waiting with it.
      const timeval limit{kMostReplySeconds, 0};
      setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
      return true;
    }
    *error = "no screen program at " + path + ": " + std::strerror(errno);
    close(fd_);
    fd_ = -1;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Attempts come every 20 ms, so waitMs 1000 gives about 50 of them.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool ControlClient::ReadLine(std::string* line) {
  for (;;) {
    // Bytes after the newline stay buffered for the next read, which may be ReadBytes for a
    // picture.
    const size_t end = buffered_.find('\n');
    if (end != std::string::npos) {
      *line = buffered_.substr(0, end);
      buffered_.erase(0, end + 1);
      return true;
    }
    // A line that outgrows kMostLineBytes without a newline fails instead of growing without
    // bound.
    if (buffered_.size() > kMostLineBytes) return false;
    char chunk[4096];
    const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
    // An interrupted recv is retried; 0 (server closed) or an error, the receive timeout included,
    // ends the read.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    buffered_.append(chunk, static_cast<size_t>(got));
  }
}

bool ControlClient::ReadBytes(size_t count, std::vector<uint8_t>* bytes) {
  // Bytes already buffered after the reply line are used first, at most count of them, and the
  // rest stays in buffered_.
  bytes->assign(buffered_.begin(), buffered_.begin() + static_cast<ptrdiff_t>(std::min(count, buffered_.size())));
  buffered_.erase(0, bytes->size());
  while (bytes->size() < count) {
    uint8_t chunk[65536];
    // It never asks for more than is still missing.
    const ssize_t got = ::recv(fd_, chunk, std::min(sizeof chunk, count - bytes->size()), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes->insert(bytes->end(), chunk, chunk + got);
  }
  return true;
}

bool ControlClient::ClosedByServer() const {
  // The poll has a zero timeout; a readable socket whose peek returns 0 bytes is at end of stream,
  // while one with data is still open.
  pollfd state{fd_, POLLIN, 0};
  if (::poll(&state, 1, 0) <= 0) return false;
  char byte;
  return ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

bool ControlClient::Call(const std::string& command, std::string* text, std::vector<uint8_t>* data) {
  text->clear();
  // Nothing was sent on a connection the server closed for idleness: a new one takes the command.
  if (fd_ >= 0 && buffered_.empty() && ClosedByServer() && !Connect(socket_, 0, text)) return false;
  if (fd_ < 0) {
    *text = "not connected";
    return false;
  }
  const std::string line = command + "\n";
  for (size_t sent = 0; sent < line.size();) {
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE, and partial sends loop until the
    // whole line is out.
    const ssize_t n = ::send(fd_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *text = "the screen program went away";
      return false;
    }
    sent += static_cast<size_t>(n);
  }
  std::string reply;
  if (!ReadLine(&reply)) {
    *text = "no reply from the screen program";
    return false;
  }
  // "ok" alone gives empty text; "ok 640 480" gives "640 480".
  if (reply == "ok" || reply.rfind("ok ", 0) == 0) {
    *text = reply.size() > 3 ? reply.substr(3) : "";
    return true;
  }
  if (reply.rfind("png ", 0) == 0) {
    char* end = nullptr;
    // strtoull must use up the rest of the line: "png 1234" reads 1234 bytes, while "png 12x",
    // "png 0" or a size over 64 MiB is refused.
    const unsigned long long size = std::strtoull(reply.c_str() + 4, &end, 10);
    std::vector<uint8_t> bytes;
    if (!end || *end != 0 || size == 0 || size > kMostPictureBytes || !ReadBytes(size, &bytes)) {
      *text = "broken picture reply";
      return false;
    }
    // When data is null the picture bytes are still read, then dropped.
    if (data) *data = std::move(bytes);
    return true;
  }
  *text = reply.rfind("error ", 0) == 0 ? reply.substr(6) : reply;
  return false;
}

}  // namespace qor::screen
