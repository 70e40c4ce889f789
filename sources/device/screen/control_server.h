// The listening end of the control socket: one thread accepts, one thread per client reads
// its command lines and writes the replies the handler gives.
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

class ControlServer {
 public:
  using Handler = std::function<ControlReply(const std::string& line)>;

  ControlServer() = default;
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

  Handler handler_;
  std::filesystem::path path_;
  int listenFd_ = -1;
  int wakeFds_[2] = {-1, -1};
  std::thread acceptor_;
  std::mutex lock_;
  std::list<Client> clients_;
  bool stopping_ = false;
};

}  // namespace qor::screen
