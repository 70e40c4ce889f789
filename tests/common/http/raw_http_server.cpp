/*
 * Serves canned HTTP answers on loopback for tests that need a request's exact bytes. Start binds
 * an ephemeral port and starts one thread running Serve, which accepts connections one at a time.
 * Handle reads each request until its head and its announced body are in, records it under the
 * lock, sends the same answer bytes and closes the write side. Polls use 50 ms timeouts so every
 * loop sees stop_ soon after the destructor sets it, and the destructor joins the thread before
 * closing the listener.
 */
#include "raw_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <strings.h>

namespace qor::test {

RawHttpServer::RawHttpServer(std::string answer) : answer_(std::move(answer)) {}

RawHttpServer::~RawHttpServer() {
  // Serve and Handle check stop_ after each 50 ms poll, so the join below returns within about one
  // poll.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) close(listener_);
}

bool RawHttpServer::Start() {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port; getsockname then reads it back into port_.
  address.sin_port = 0;
  socklen_t length = sizeof(address);
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(listener_, 8) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return false;
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Serve(); });
  return true;
}

std::u16string RawHttpServer::WideUrl(const std::string& path) const {
  std::string url = "http://127.0.0.1:" + std::to_string(port_) + path;
  return std::u16string(url.begin(), url.end());
}

std::vector<std::string> RawHttpServer::Requests() const {
  std::lock_guard<std::mutex> guard(lock_);
  return requests_;
}

void RawHttpServer::Serve() {
  while (!stop_) {
    pollfd waiting{listener_, POLLIN, 0};
    // A timeout or error just loops, so stop_ is seen at least every 50 ms.
    if (poll(&waiting, 1, 50) <= 0) continue;
    int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    Handle(connection);
    close(connection);
  }
}

void RawHttpServer::Handle(int connection) {
  std::string received;
  size_t headEnd = std::string::npos;
  size_t wanted = 0;
  char buffer[4096];
  while (!stop_) {
    // Done once the head and its announced body are in: a head ending at 100 with Content-Length
    // 25 needs 129 bytes; without Content-Length wanted stays 0 and the head alone suffices.
    if (headEnd != std::string::npos && received.size() >= headEnd + 4 + wanted) break;
    pollfd waiting{connection, POLLIN, 0};
    if (poll(&waiting, 1, 50) <= 0) continue;
    ssize_t got = recv(connection, buffer, sizeof(buffer), 0);
    // A closed or failed connection ends the read; what came so far is still recorded and
    // answered.
    if (got <= 0) break;
    received.append(buffer, static_cast<size_t>(got));
    if (headEnd == std::string::npos && (headEnd = received.find("\r\n\r\n")) != std::string::npos) {
      // Content-Length, found without regard to case.
      std::string head = received.substr(0, headEnd);
      for (size_t line = 0; line < head.size();) {
        size_t end = head.find("\r\n", line);
        std::string text = head.substr(line, end == std::string::npos ? std::string::npos : end - line);
        // strtoul skips the blanks after the colon.
        if (strncasecmp(text.c_str(), "Content-Length:", 15) == 0) wanted = std::strtoul(text.c_str() + 15, nullptr, 10);
        if (end == std::string::npos) break;
        line = end + 2;
      }
    }
  }
  {
    std::lock_guard<std::mutex> guard(lock_);
    requests_.push_back(received);
  }
  send(connection, answer_.data(), answer_.size(), MSG_NOSIGNAL);
  // Shutting the write side marks the end of the answer for answers that give no length.
  shutdown(connection, SHUT_WR);
}

}  // namespace qor::test
