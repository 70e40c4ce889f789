// A host that stalls or trickles holds only its own requests: the queue serves other hosts beside
// it, ends a wait for an answer's head at the read limit and a trickling answer at the answer's
// limit, while requests to one host still go one at a time.
#include "http/requests_queue.h"
#include "recording_callback.h"
#include "temp_device.h"
#include "test_http_server.h"
#include "wait_until.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using qor::test::RecordingCallback;

// A server on 127.0.0.1 that accepts every connection and then either never answers or answers
// a 1000-byte body one byte every 100 ms, until the test ends.
class SlowServer {
 public:
  explicit SlowServer(bool trickles) : trickles_(trickles) {}
  ~SlowServer() {
    stop_ = true;
    for (auto& thread : threads_) thread.join();
    if (listener_ >= 0) ::close(listener_);
  }

  bool Start() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return false;
    port_ = ntohs(address.sin_port);
    threads_.emplace_back([this] { Accept(); });
    return true;
  }

  std::u16string WideUrl(const std::string& path) const {
    const std::string url = "http://127.0.0.1:" + std::to_string(port_) + path;
    return std::u16string(url.begin(), url.end());
  }
  int Accepted() const { return accepted_; }

 private:
  void Accept() {
    std::vector<std::thread> connections;
    while (!stop_) {
      pollfd waiting{listener_, POLLIN, 0};
      if (::poll(&waiting, 1, 20) <= 0) continue;
      const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      ++accepted_;
      connections.emplace_back([this, connection] { Hold(connection); });
    }
    for (auto& thread : connections) thread.join();
  }

  void Hold(int connection) {
    if (trickles_) {
      const std::string head = "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 1000\r\n\r\n";
      ::send(connection, head.data(), head.size(), MSG_NOSIGNAL);
    }
    for (int sent = 0; !stop_ && sent < 1000;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (trickles_ && ::send(connection, "x", 1, MSG_NOSIGNAL) == 1) ++sent;
    }
    ::close(connection);
  }

  const bool trickles_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::vector<std::thread> threads_;
};

class QueueHostsTest : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    good_.Routes().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello world", "text/plain");
    });
    ASSERT_TRUE(good_.Start());
    ASSERT_TRUE(stalled_.Start());
    ASSERT_TRUE(trickling_.Start());
  }

  static DWORD Get(CRequestsQueue& queue, const std::u16string& url, IHttpClientCallback* callback) {
    return queue.AddRequest(url.c_str(), nullptr, nullptr, u"GET", nullptr, nullptr, 0, callback);
  }

  qor::test::TestHttpServer good_;
  SlowServer stalled_{false};
  SlowServer trickling_{true};
};

// Two requests to a server that never answers and one to a server that trickles come first, each
// host's of its own requester (a cache of observations, one of globe layers); the good server's
// answer still arrives before any of them ends. The stalled ones end at the read limit without a
// head (send failed), one after the other; the trickling one, whose reads each bring a byte, ends
// at the answer's limit with what had come (read failed) - 1000 bytes would take 100 s.
TEST_F(QueueHostsTest, AStalledOrTricklingHostHoldsOnlyItsOwnRequests) {
  CRequestsQueue queue(HTTP_QUEUE_LIMITS{3000, 6000});
  RecordingCallback observations, layers, pages;
  const DWORD stalledFirst = Get(queue, stalled_.WideUrl("/observation?city=1"), &observations);
  const DWORD stalledSecond = Get(queue, stalled_.WideUrl("/observation?city=2"), &observations);
  const DWORD trickled = Get(queue, trickling_.WideUrl("/layer.png"), &layers);
  const DWORD good = Get(queue, good_.WideUrl("/hello"), &pages);
  ASSERT_TRUE(pages.WaitFinished(1, 30000));
  EXPECT_EQ(pages.Status(good), 0);
  EXPECT_EQ(pages.Body(good), "hello world");
  EXPECT_TRUE(observations.FinishOrder().empty()) << "the good answer came after a stalled one ended";
  EXPECT_TRUE(layers.FinishOrder().empty()) << "the good answer came after the trickling one ended";

  ASSERT_TRUE(observations.WaitFinished(2, 60000));
  EXPECT_EQ(observations.FinishOrder(), (std::vector<DWORD>{stalledFirst, stalledSecond}));
  EXPECT_EQ(observations.Status(stalledFirst), 7);
  EXPECT_EQ(observations.Status(stalledSecond), 7);
  EXPECT_EQ(observations.Body(stalledFirst), "");
  ASSERT_TRUE(layers.WaitFinished(1, 60000));
  EXPECT_EQ(layers.Status(trickled), 8);
  const std::string trickle = layers.Body(trickled);
  EXPECT_GT(trickle.size(), 0u);
  EXPECT_LT(trickle.size(), 1000u);
  EXPECT_EQ(trickle, std::string(trickle.size(), 'x'));
}

// While a request to the stalled host waits, a second one to that host is not sent beside it, and
// neither is one of the same requester to a good host: a requester has one answer under way.
TEST_F(QueueHostsTest, OneHostAndOneRequesterHaveOneRequestUnderWayAtATime) {
  CRequestsQueue queue(HTTP_QUEUE_LIMITS{3000, 6000});
  RecordingCallback callback, other;
  const DWORD first = Get(queue, stalled_.WideUrl("/a"), &callback);
  const DWORD sameRequester = Get(queue, good_.WideUrl("/hello"), &callback);
  const DWORD sameHost = Get(queue, stalled_.WideUrl("/b"), &other);
  ASSERT_TRUE(callback.WaitStarted(first));
  qor::test::WaitUntil([this] { return stalled_.Accepted() != 0; });
  ASSERT_EQ(stalled_.Accepted(), 1);
  // The good host answers at once, so both may have ended by the time this thread looks: what
  // shows the wait is that nothing of the second request came before the first one's end.
  ASSERT_TRUE(callback.WaitFinished(2, 30000));
  const std::vector<RecordingCallback::Event> events = callback.Events();
  const auto firstEnd = std::find_if(events.begin(), events.end(), [&](const RecordingCallback::Event& e) {
    return e.id == first && e.event == HTTP_EVENT_FINISHED;
  });
  const auto secondBegin = std::find_if(events.begin(), events.end(),
                                        [&](const RecordingCallback::Event& e) { return e.id == sameRequester; });
  EXPECT_LT(firstEnd - events.begin(), secondBegin - events.begin())
      << "the good host's request began before its requester's first one ended";
  EXPECT_EQ(callback.FinishOrder(), (std::vector<DWORD>{first, sameRequester}));
  EXPECT_EQ(callback.Status(sameRequester), 0);
  EXPECT_EQ(callback.Body(sameRequester), "hello world");
  ASSERT_TRUE(other.WaitFinished(1, 60000));
  EXPECT_EQ(other.Status(sameHost), 7);
  EXPECT_EQ(stalled_.Accepted(), 2);
}

}  // namespace
