#include "control_server.h"

#include <win/device.h>
#include <win/device_sockets.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qor::screen {
namespace {

constexpr char kBusy[] = "error busy\n";

// Writes all, waiting for room at most `limitMs` at a time; false when the client went away or
// left its reply unread that long.
bool SendAll(int fd, const void* data, size_t size, int limitMs) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd room{fd, POLLOUT, 0};
      const int ready = ::poll(&room, 1, limitMs);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0 || (room.revents & (POLLERR | POLLHUP))) return false;
      continue;
    }
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool SendReply(int fd, const ControlReply& reply, int limitMs) {
  std::string head;
  if (!reply.png.empty()) head = "png " + std::to_string(reply.png.size()) + "\n";
  else if (reply.ok) head = reply.text.empty() ? "ok\n" : "ok " + reply.text + "\n";
  else head = "error " + reply.text + "\n";
  return SendAll(fd, head.data(), head.size(), limitMs) && SendAll(fd, reply.png.data(), reply.png.size(), limitMs);
}

bool ResourcesRanOut(int error) { return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM; }

}  // namespace

bool ControlServer::Start(const std::filesystem::path& socket, Handler handler, std::string* error) {
  handler_ = std::move(handler);
  path_ = socket;
  sockaddr_un address{};
  if (!SocketAddressOf(socket, &address, error)) return false;
  const std::string path = socket.string();
  // The device's socket folder (its run folder, or the short folder of a device too deep for
  // that) is made here when missing.
  const std::filesystem::path root = qor::device::Root(), folder = socket.parent_path();
  if ((folder == root / "run" || folder == qor::device::ShortSocketFolder(root)) &&
      !qor::device::MakeSocketFolder(root, socket)) {
    *error = "can't make the socket's folder " + socket.parent_path().string();
    return false;
  }
  listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The wake pipe never makes a writer wait: a full pipe wakes the acceptor as well as a byte.
  if (listenFd_ < 0 || pipe2(wakeFds_, O_CLOEXEC | O_NONBLOCK) != 0) {
    *error = std::strerror(errno);
    return false;
  }
  reserveFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ::unlink(path.c_str());
  // Only the device's own user may drive its screen.
  const mode_t oldMask = ::umask(0077);
  const int bound = ::bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  ::umask(oldMask);
  if (bound != 0 || ::listen(listenFd_, 16) != 0) {
    *error = "can't listen at " + path + ": " + std::strerror(errno);
    return false;
  }
  acceptor_ = std::thread([this] { AcceptLoop(); });
  return true;
}

void ControlServer::TurnAway(int fd) {
  [[maybe_unused]] ssize_t ignored = ::send(fd, kBusy, sizeof kBusy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
  ::close(fd);
}

void ControlServer::AcceptLoop() {
  bool backingOff = false;
  for (;;) {
    // While backing off only the wake pipe is watched: the waiting connection stays where it is.
    pollfd fds[2] = {{wakeFds_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}};
    const int ready = ::poll(fds, backingOff ? 1 : 2, backingOff ? limits_.backOffMs : -1);
    if (ready < 0 && errno != EINTR) return;
    backingOff = false;
    if (fds[0].revents) {
      char drained[64];
      while (::read(wakeFds_[0], drained, sizeof drained) > 0) {
      }
    }
    {
      std::lock_guard<std::mutex> guard(lock_);
      ReapFinished();
      if (stopping_) return;
    }
    if (ready <= 0 || !(fds[1].revents & POLLIN)) continue;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (!ResourcesRanOut(errno)) continue;
      // Out of descriptors: the spare one lets the waiting client be told and let go, then
      // accepting rests a moment rather than failing again at once.
      if (reserveFd_ >= 0) {
        ::close(reserveFd_);
        const int waiting = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (waiting >= 0) TurnAway(waiting);
        reserveFd_ = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      }
      backingOff = true;
      continue;
    }
    std::lock_guard<std::mutex> guard(lock_);
    if (stopping_) {
      ::close(fd);
      return;
    }
    if (clients_.size() >= limits_.mostClients) {
      TurnAway(fd);
      continue;
    }
    Client& client = clients_.emplace_back();
    client.fd = fd;
    client.thread = std::thread([this, &client] { Serve(&client); });
  }
}

void ControlServer::ReapFinished() {
  for (auto it = clients_.begin(); it != clients_.end();) {
    if (it->done) {
      it->thread.join();
      ::close(it->fd);
      it = clients_.erase(it);
    } else {
      ++it;
    }
  }
}

void ControlServer::Serve(Client* client) {
  std::string buffered;
  for (bool open = true; open;) {
    const size_t end = buffered.find('\n');
    // A line longer than allowed is refused whether or not its end has come with it.
    if (std::min(end, buffered.size()) > kMostLineBytes) {
      SendReply(client->fd, ControlReply{false, "line too long", {}}, limits_.writeMs);
      break;
    }
    if (end == std::string::npos) {
      if (buffered.size() > kMostLineBytes) {
        SendReply(client->fd, ControlReply{false, "line too long", {}}, limits_.writeMs);
        break;
      }
      // A client that says nothing for a while holds its place no longer.
      pollfd in{client->fd, POLLIN, 0};
      const int ready = ::poll(&in, 1, limits_.idleMs);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      char chunk[1024];
      const ssize_t got = ::recv(client->fd, chunk, sizeof chunk, MSG_DONTWAIT);
      if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
      if (got <= 0) break;
      buffered.append(chunk, static_cast<size_t>(got));
      continue;
    }
    std::string line = buffered.substr(0, end);
    buffered.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    open = SendReply(client->fd, handler_(line), limits_.writeMs);
  }
  ::shutdown(client->fd, SHUT_RDWR);
  client->done = true;
  // The acceptor lets go of the thread and the descriptor now, not at the next connection.
  const char byte = 1;
  [[maybe_unused]] ssize_t ignored = ::write(wakeFds_[1], &byte, 1);
}

void ControlServer::Stop() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (stopping_) return;
    stopping_ = true;
    for (Client& c : clients_) ::shutdown(c.fd, SHUT_RDWR);
  }
  if (wakeFds_[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t ignored = ::write(wakeFds_[1], &byte, 1);
  }
  if (acceptor_.joinable()) acceptor_.join();
  for (Client& c : clients_) {
    c.thread.join();
    ::close(c.fd);
  }
  clients_.clear();
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
  if (reserveFd_ >= 0) ::close(reserveFd_);
  reserveFd_ = -1;
  for (int& fd : wakeFds_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  if (!path_.empty()) ::unlink(path_.c_str());
}

}  // namespace qor::screen
