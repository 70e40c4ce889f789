// The listening end of the control socket: one thread accepts, one thread per client reads
// its command lines and writes the replies the handler gives. Clients are few and brief (the
// screen's control tool, tests): past a cap a new one is told "error busy" and closed; a client
// that sends no command for a while, or leaves a reply unread, is closed; a client's thread and
// descriptor go as soon as it ends; and when the process runs out of descriptors the waiting
// connection is turned away and accepting pauses a moment instead of spinning.
#pragma once

#include "control_protocol.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qor::screen {

struct ControlReply {
  bool ok = true;
  std::string text;           // after "ok " or "error "
  std::vector<uint8_t> png;   // a picture reply when not empty
};

struct ControlLimits {
  size_t mostClients = 8;
  int idleMs = 60000;      // with no command coming
  int writeMs = 10000;     // for a reply the client does not read
  int backOffMs = 100;     // after an accept that failed for want of resources
};

class ControlServer {
 public:
  using Handler = std::function<ControlReply(const std::string& line)>;

  explicit ControlServer(ControlLimits limits = {}) : limits_(limits) {}
  ~ControlServer() { Stop(); }
  ControlServer(const ControlServer&) = delete;
  ControlServer& operator=(const ControlServer&) = delete;

  // Listens at `socket` (a stale socket file there is replaced). False with the reason.
  bool Start(const std::filesystem::path& socket, Handler handler, std::string* error);
  // Ends the clients' connections and the threads, and removes the socket file.
  void Stop();

 private:
  struct Client {
    int fd = -1;
    std::thread thread;
    std::atomic<bool> done{false};
  };
  void AcceptLoop();
  void Serve(Client* client);
  void ReapFinished();

  void TurnAway(int fd);

  ControlLimits limits_;
  Handler handler_;
  std::filesystem::path path_;
  int listenFd_ = -1;
  int reserveFd_ = -1;  // given up to turn a connection away when descriptors run out
  int wakeFds_[2] = {-1, -1};
  std::thread acceptor_;
  std::mutex lock_;
  std::list<Client> clients_;
  bool stopping_ = false;
};

}  // namespace qor::screen
