// A bare local HTTP server for tests that must see a request's exact bytes or send an answer
// byte for byte (chunked framing, odd headers): it records each request as it came and answers
// every one with the same canned bytes, then closes the connection.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qor::test {

class RawHttpServer {
 public:
  explicit RawHttpServer(std::string answer);
  ~RawHttpServer();
  RawHttpServer(const RawHttpServer&) = delete;
  RawHttpServer& operator=(const RawHttpServer&) = delete;

  bool Start();
  int Port() const { return port_; }
  std::u16string WideUrl(const std::string& path) const;
  // Each request: its head (request line and headers, CR LF kept) and its body.
  std::vector<std::string> Requests() const;

 private:
  void Serve();
  void Handle(int connection);

  std::string answer_;
  int listener_ = -1;
  int port_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex lock_;
  std::vector<std::string> requests_;
};

}  // namespace qor::test
