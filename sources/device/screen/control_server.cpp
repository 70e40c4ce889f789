#include "control_server.h"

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

bool SendAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool SendReply(int fd, const ControlReply& reply) {
  std::string head;
  if (!reply.png.empty()) head = "png " + std::to_string(reply.png.size()) + "\n";
  else if (reply.ok) head = reply.text.empty() ? "ok\n" : "ok " + reply.text + "\n";
  else head = "error " + reply.text + "\n";
  return SendAll(fd, head.data(), head.size()) && SendAll(fd, reply.png.data(), reply.png.size());
}

}  // namespace

bool ControlServer::Start(const std::filesystem::path& socket, Handler handler, std::string* error) {
  handler_ = std::move(handler);
  path_ = socket;
  sockaddr_un address{};
  if (!SocketAddressOf(socket, &address, error)) return false;
  const std::string path = socket.string();
  listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0 || pipe2(wakeFds_, O_CLOEXEC) != 0) {
    *error = std::strerror(errno);
    return false;
  }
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

void ControlServer::AcceptLoop() {
  for (;;) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents) return;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard<std::mutex> guard(lock_);
    ReapFinished();
    if (stopping_) {
      ::close(fd);
      return;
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
    if (end == std::string::npos) {
      if (buffered.size() > kMostLineBytes) {
        SendReply(client->fd, ControlReply{false, "line too long", {}});
        break;
      }
      char chunk[1024];
      const ssize_t got = ::recv(client->fd, chunk, sizeof chunk, 0);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      buffered.append(chunk, static_cast<size_t>(got));
      continue;
    }
    std::string line = buffered.substr(0, end);
    buffered.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    open = SendReply(client->fd, handler_(line));
  }
  ::shutdown(client->fd, SHUT_RDWR);
  client->done = true;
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
  for (int& fd : wakeFds_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  if (!path_.empty()) ::unlink(path_.c_str());
}

}  // namespace qor::screen
