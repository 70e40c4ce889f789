// The bound on each read of an answer: a read may wait up to 15000 ms, time the requester spends
// on the chunks does not count, a bound never reaches into the next answer, and the queue's end
// cuts a waiting transfer at once.
#include "http/requests_queue.h"
#include "recording_callback.h"
#include "release_gate.h"
#include "temp_device.h"
#include "test_http_server.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using qor::test::RecordingCallback;
using Clock = std::chrono::steady_clock;

class QueueWatchdogTest : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    // "first part" at once, then nothing for `ms` milliseconds, then the rest.
    server_.Routes().Get("/paused", [](const httplib::Request& req, httplib::Response& res) {
      const int ms = std::stoi(req.get_param_value("ms"));
      res.set_content_provider(20, "text/plain", [ms](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset == 0) return sink.write("first part", 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return sink.write("then more.", 10);
      });
    });
    // Nothing at all, or headers and a first part, and then nothing until the test ends.
    server_.Routes().Get("/held", [this](const httplib::Request&, httplib::Response& res) {
      gate_.WaitOpen(30000);
      res.set_content("held", "text/plain");
    });
    server_.Routes().Get("/stalled", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(100, "text/plain", [this](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset == 0) return sink.write("first part", 10);
        gate_.WaitOpen(30000);
        return false;
      });
    });
    ASSERT_TRUE(server_.Start());
  }
  void TearDown() override { gate_.Open(); }

  DWORD Get(CRequestsQueue& queue, const std::string& path, IHttpClientCallback* callback) {
    std::u16string url = server_.WideUrl(path);
    return queue.AddRequest(url.c_str(), nullptr, nullptr, u"GET", nullptr, nullptr, 0, callback);
  }

  qor::test::Gate gate_;
  qor::test::TestHttpServer server_;
};

// The first answer's last read waits 10 s, so a bound left over from it would fall 5 s into the
// second answer's read, which itself waits 8 s: within the limit, it must not be cut.
TEST_F(QueueWatchdogTest, ABoundLeftFromTheLastAnswerNeverCutsTheNextOne) {
  CRequestsQueue queue;
  RecordingCallback callback;
  DWORD first = Get(queue, "/paused?ms=10000", &callback);
  DWORD second = Get(queue, "/paused?ms=8000", &callback);
  ASSERT_TRUE(callback.WaitFinished(2, 40000));
  for (DWORD id : {first, second}) {
    EXPECT_EQ(callback.Status(id), 0) << id;
    EXPECT_EQ(callback.Body(id), "first partthen more.") << id;
  }
}

// Spends 16 s on the answer's first chunk, longer than any read may wait.
class SlowRequester : public RecordingCallback {
 public:
  BOOL OnHttpEvent(DWORD result, DWORD id, DWORD event, DWORD v1, DWORD v2, const void* data, DWORD size) override {
    if (event == HTTP_EVENT_CHUNK && !slept_) {
      slept_ = true;
      std::this_thread::sleep_for(std::chrono::seconds(16));
    }
    return RecordingCallback::OnHttpEvent(result, id, event, v1, v2, data, size);
  }

 private:
  bool slept_ = false;
};

// 18 s pass between the first part and the rest, 16 of them in the requester's hands: the read
// itself waits 2 s.
TEST_F(QueueWatchdogTest, TimeTheRequesterSpendsOnAChunkIsNotTheReads) {
  CRequestsQueue queue;
  SlowRequester callback;
  DWORD id = Get(queue, "/paused?ms=18000", &callback);
  ASSERT_TRUE(callback.WaitFinished(1, 40000));
  EXPECT_EQ(callback.Status(id), 0);
  EXPECT_EQ(callback.Body(id), "first partthen more.");
}

// Waiting for the answer's headers or in the middle of its body, a transfer ends with the queue,
// far sooner than any time limit, and its requester hears nothing more.
TEST_F(QueueWatchdogTest, TheQueuesEndCutsAWaitingTransferAtOnce) {
  for (const char* path : {"/held", "/stalled"}) {
    RecordingCallback callback;
    auto queue = std::make_unique<CRequestsQueue>();
    const DWORD id = Get(*queue, path, &callback);
    ASSERT_TRUE(callback.WaitStarted(id)) << path;
    const bool midBody = std::string(path) == "/stalled";
    if (midBody) qor::test::WaitUntil([&] { return !callback.Body(id).empty(); });
    ASSERT_EQ(callback.Body(id), midBody ? "first part" : "") << path;
    // Long enough for the transfer to be waiting on the server.
    Sleep(300);
    const Clock::time_point start = Clock::now();
    queue.reset();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3)) << path;
    EXPECT_EQ(callback.Status(id), -1) << path;
  }
}

}  // namespace
