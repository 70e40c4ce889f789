// Talking to a running screen program through its control socket (see control_protocol.h).
#pragma once

#include "control_protocol.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qor::screen {

class ControlClient {
 public:
  ControlClient() = default;
  ~ControlClient();
  ControlClient(const ControlClient&) = delete;
  ControlClient& operator=(const ControlClient&) = delete;

  // Connects to the socket; retries for up to `waitMs` while the screen program is starting.
  bool Connect(const std::filesystem::path& socket, int waitMs, std::string* error);
  // Sends one command and reads its reply: true for "ok" (the text after it in `text`) and
  // for a picture (its bytes in `data`); false with the error in `text`. A connection the
  // screen program closed while it was idle is made again first.
  bool Call(const std::string& command, std::string* text, std::vector<uint8_t>* data = nullptr);

 private:
  bool ReadLine(std::string* line);
  bool ClosedByServer() const;
  bool ReadBytes(size_t count, std::vector<uint8_t>* bytes);
  int fd_ = -1;
  std::filesystem::path socket_;
  std::string buffered_;
};

}  // namespace qor::screen
