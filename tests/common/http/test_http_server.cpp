#include "test_http_server.h"

#include "wait_until.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>

namespace qor::test {

TestHttpServer::TestHttpServer() : server_(std::make_unique<httplib::Server>()) {}

TestHttpServer::TestHttpServer(const std::string& certFile, const std::string& keyFile)
    : server_(std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str())), secure_(true) {}

TestHttpServer::~TestHttpServer() {
  // The server is stopped before the join, since listen_after_bind on thread_ returns only after
  // stop.
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

bool TestHttpServer::Start() {
  // An HTTPS server whose certificate or key could not be loaded is not valid, so Start fails
  // before binding.
  if (!server_->is_valid()) return false;
  // Recorded before the answer goes out, so a client that has its answer finds its request here.
  server_->set_post_routing_handler([this](const httplib::Request& request, httplib::Response&) {
    SeenRequest seen{request.method, request.path, request.version, {}, request.body};
    // Headers go into the case-insensitive multimap, so Header("content-type") finds
    // "Content-Type", and repeated headers are all kept.
    for (const auto& header : request.headers) seen.headers.emplace(header.first, header.second);
    std::lock_guard<std::mutex> guard(lock_);
    seen_.push_back(std::move(seen));
  });
  port_ = server_->bind_to_any_port("127.0.0.1");
  // A failed bind gives zero or less, and the server thread is never made.
  if (port_ <= 0) return false;
  // The worker threads are made here rather than when the listening thread gets going, so a
  // test that counts its process's threads after Start sees them all.
  const unsigned workers = std::max(8u, std::thread::hardware_concurrency());
  auto* pool = new httplib::ThreadPool(workers);
  server_->new_task_queue = [pool] { return pool; };  // the server owns and ends it
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // Start reports whatever WaitUntil says about the server coming to run.
  return WaitUntil([this] { return server_->is_running(); });
}

std::string TestHttpServer::Url(const std::string& path) const {
  return std::string(secure_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

std::u16string TestHttpServer::WideUrl(const std::string& path) const {
  std::string url = Url(path);
  return std::u16string(url.begin(), url.end());
}

std::vector<SeenRequest> TestHttpServer::Seen() const {
  std::lock_guard<std::mutex> guard(lock_);
  // A copy is returned so tests can read it while server threads go on appending.
  return seen_;
}

bool MakeTestCertificates(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "server.ext") << "basicConstraints=CA:FALSE\n"
                                          "subjectAltName=IP:127.0.0.1,DNS:localhost\n";
  // The quotes keep a folder path that has spaces together as one shell word.
  std::string dir = "'" + folder.string() + "'";
  std::string quiet = " >/dev/null 2>&1";
  std::string commands[] = {
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj '/CN=Qor Test CA'"
      " -keyout " + dir + "/ca.key -out " + dir + "/ca.pem" + quiet,
      "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj '/CN=127.0.0.1'"
      " -keyout " + dir + "/server.key -out " + dir + "/server.csr" + quiet,
      "openssl x509 -req -days 2 -in " + dir + "/server.csr -CA " + dir + "/ca.pem -CAkey " + dir +
          "/ca.key -CAcreateserial -extfile " + dir + "/server.ext -out " + dir + "/server.pem" + quiet,
  };
  // The commands run in order because each one reads files made by the one before; the first
  // failure stops the rest.
  for (const std::string& command : commands)
    if (std::system(command.c_str()) != 0) return false;
  return true;
}

}  // namespace qor::test
