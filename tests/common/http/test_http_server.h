// A local HTTP or HTTPS server for tests: cpp-httplib on 127.0.0.1 at a port the system picks,
// running on its own thread while the object lives, remembering every request it served.
#pragma once

#include <httplib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qor::test {

struct SeenRequest {
  std::string method;
  std::string path;
  std::string version;
  std::multimap<std::string, std::string, httplib::detail::ci> headers;
  std::string body;
  std::string Header(const std::string& name) const {
    auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
  }
};

class TestHttpServer {
 public:
  TestHttpServer();                                                   // plain HTTP
  TestHttpServer(const std::string& certFile, const std::string& keyFile);  // HTTPS
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  // Routes are added before Start.
  httplib::Server& Routes() { return *server_; }
  bool Start();
  int Port() const { return port_; }
  // "http://127.0.0.1:<port><path>" (https for an HTTPS server).
  std::string Url(const std::string& path) const;
  std::u16string WideUrl(const std::string& path) const;
  std::vector<SeenRequest> Seen() const;

 private:
  std::unique_ptr<httplib::Server> server_;
  bool secure_ = false;
  int port_ = -1;
  std::thread thread_;
  mutable std::mutex lock_;
  std::vector<SeenRequest> seen_;
};

// A test CA and a server certificate it signed for 127.0.0.1 and localhost, made with the
// openssl program in `folder`. Files: ca.pem, server.pem, server.key. False when openssl failed.
bool MakeTestCertificates(const std::filesystem::path& folder);

}  // namespace qor::test
