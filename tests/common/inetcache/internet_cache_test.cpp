// The internet cache against a local server: new files, refreshes, failures, groups, duplicate
// and cancelled requests, and an owner that goes away mid-download.
#include "inetcache/internet_cache.h"
#include "temp_device.h"
#include "test_http_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// A local port that nothing listens on: bound for a moment, then given back.
int ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  int port = -1;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

class RecordingReceiver : public IInternetCacheReceiveCallback {
 public:
  struct Notice {
    DWORD number, group, reserved, result;
    std::thread::id thread;
  };
  void OnFileReceived(DWORD number, DWORD group, DWORD reserved, DWORD result) override {
    std::lock_guard<std::mutex> guard(lock_);
    notices_.push_back({number, group, reserved, result, std::this_thread::get_id()});
    changed_.notify_all();
  }
  bool WaitFor(size_t count, int ms = 30000) {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, std::chrono::milliseconds(ms), [&] { return notices_.size() >= count; });
  }
  std::vector<Notice> Notices() const {
    std::lock_guard<std::mutex> guard(lock_);
    return notices_;
  }

 private:
  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Notice> notices_;
};

// Holds the answer of "/slow" until opened, so the queue's worker is busy and later requests
// stay pending.
class Gate {
 public:
  void Enter() {
    std::unique_lock<std::mutex> guard(lock_);
    entered_ = true;
    changed_.notify_all();
    changed_.wait_for(guard, std::chrono::seconds(20), [this] { return open_; });
  }
  bool WaitEntered() {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, std::chrono::seconds(20), [this] { return entered_; });
  }
  void Open() {
    std::lock_guard<std::mutex> guard(lock_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool entered_ = false, open_ = false;
};

// The cache as the download queue hands it an answer: it notes the most bytes received it was
// told of, the queue's count before each chunk it hands over.
class HandedCache : public CInternetCache {
 public:
  ~HandedCache() override { StopEvents(); }
  BOOL OnHttpEvent(DWORD result, DWORD requestId, DWORD event, DWORD value1, DWORD value2, const void* data,
                   DWORD size) override {
    if (event == HTTP_EVENT_CHUNK && value2 > mostReceived) mostReceived = value2;
    return CInternetCache::OnHttpEvent(result, requestId, event, value1, value2, data, size);
  }
  std::atomic<DWORD> mostReceived{0};
};

class InternetCacheTest : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    server_.Routes().Get(R"(/file/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
      res.set_content(Body(req.matches[1]), "text/xml");
    });
    server_.Routes().Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      gate_.Enter();
      res.set_content("slow answer", "text/plain");
    });
    // A chunked answer without a length: 64 MiB, or until the client hangs up.
    server_.Routes().Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/zip", [this](size_t, httplib::DataSink& sink) {
        static const std::string block(64 * 1024, 'z');
        if (sent_ >= (64u << 20)) {
          sink.done();
          return true;
        }
        if (!sink.write(block.data(), block.size())) return false;
        sent_ += block.size();
        return true;
      });
    });
    ASSERT_TRUE(server_.Start());
    auto cache = std::make_unique<HandedCache>();
    handed_ = cache.get();
    cache_ = std::move(cache);
    cache_->SetFolder(u"\\Cache\\");
    cache_->AddReceiver(&receiver_);
  }
  void TearDown() override {
    gate_.Open();
    cache_.reset();
  }

  void SetBody(const std::string& name, const std::string& body) {
    std::lock_guard<std::mutex> guard(lock_);
    bodies_[name] = body;
  }
  std::string Body(const std::string& name) {
    std::lock_guard<std::mutex> guard(lock_);
    return bodies_[name];
  }
  std::u16string Url(const std::string& path) const { return server_.WideUrl(path); }
  LPCWSTR U(const std::u16string& text) const { return text.c_str(); }
  int Hits(const std::string& path) const {
    int hits = 0;
    for (const auto& seen : server_.Seen()) hits += seen.path == path;
    return hits;
  }
  std::string Cached(DWORD number) {
    CString path;
    if (!cache_->GetFilePath(number, path)) return "<not cached>";
    std::ifstream in(device_.Root() / "Cache" / std::to_string(number), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool DownloadFileLeft() const { return std::filesystem::exists(device_.Root() / "Cache" / "00000"); }

  qor::test::TestHttpServer server_;
  Gate gate_;
  RecordingReceiver receiver_;
  std::unique_ptr<CInternetCache> cache_;
  HandedCache* handed_ = nullptr;
  std::mutex lock_;
  std::map<std::string, std::string> bodies_;
  std::atomic<size_t> sent_{0};
};

TEST_F(InternetCacheTest, ANewFileIsStoredUnderItsUrlAndAnnounced) {
  SetBody("a", "<obs>first</obs>");
  RecordingReceiver second;
  cache_->AddReceiver(&second);
  cache_->AddReceiver(&second);  // once is enough
  cache_->AddReceiver(nullptr);
  const std::u16string url = Url("/file/a");
  ASSERT_TRUE(cache_->RequestFile(0, 500, 7, U(url)));
  ASSERT_TRUE(receiver_.WaitFor(1));
  ASSERT_TRUE(second.WaitFor(1));
  const auto notice = receiver_.Notices()[0];
  EXPECT_NE(notice.number, 0u);
  EXPECT_EQ(notice.group, 500u);
  EXPECT_EQ(notice.reserved, 0u);
  EXPECT_EQ(notice.result, 0u);
  EXPECT_NE(notice.thread, std::this_thread::get_id());
  EXPECT_EQ(Cached(notice.number), "<obs>first</obs>");
  EXPECT_EQ(cache_->FindByName(U(url)), notice.number);
  CACHE_FILE_REC record;
  ASSERT_TRUE(cache_->GetFileInfo(notice.number, record, FALSE));
  EXPECT_EQ(record.extra, 7u);
  EXPECT_EQ(record.size, 16u);
  EXPECT_FALSE(DownloadFileLeft());

  // Without a group the file is its own group, and that is what the receivers hear.
  SetBody("b", "b");
  ASSERT_TRUE(cache_->RequestFile(0, 0, 0, U(Url("/file/b"))));
  ASSERT_TRUE(receiver_.WaitFor(2));
  ASSERT_TRUE(second.WaitFor(2));  // it must not go while the worker may still call it
  const auto own = receiver_.Notices()[1];
  EXPECT_EQ(own.group, own.number);
  EXPECT_FALSE(cache_->RequestFile(0, 0, 0, u""));
}

// An answer that passes the cache's size limit could never be kept: it is cut off there rather
// than written to the end (a chunked answer announces no length, an endless one has none).
TEST_F(InternetCacheTest, AnAnswerPastTheSizeLimitIsCutOffAndNotKept) {
  cache_->SetLimits(0, 256 * 1024);
  ASSERT_TRUE(cache_->RequestFile(0, 7, 0, U(Url("/endless"))));
  ASSERT_TRUE(receiver_.WaitFor(1));
  const auto notice = receiver_.Notices()[0];
  EXPECT_EQ(notice.number, 0u);
  EXPECT_EQ(notice.result, 2u);  // refused
  // The answer is cut at the first chunk past the limit: the cache is handed at most one chunk
  // (4 KiB) beyond it, and the queue reads no further. What the server managed to send is that
  // and what the sockets hold, not the whole answer.
  EXPECT_GT(handed_->mostReceived.load(), 256u * 1024);
  EXPECT_LE(handed_->mostReceived.load(), 256u * 1024 + 4096);
  EXPECT_LT(sent_.load(), 16u << 20);
  std::vector<DWORD> numbers;
  cache_->GetFileNumbers(numbers, 0);
  EXPECT_TRUE(numbers.empty());
  EXPECT_EQ(cache_->GetTotalSize(), 0u);
  EXPECT_FALSE(DownloadFileLeft());

  // Up to the limit an answer is kept.
  SetBody("a", std::string(256 * 1024, 'a'));
  ASSERT_TRUE(cache_->RequestFile(0, 7, 0, U(Url("/file/a"))));
  ASSERT_TRUE(receiver_.WaitFor(2));
  EXPECT_EQ(receiver_.Notices()[1].result, 0u);
  EXPECT_EQ(Cached(receiver_.Notices()[1].number).size(), 256u * 1024);
}

TEST_F(InternetCacheTest, ARefreshKeepsNumberGroupAndExtraWord) {
  SetBody("a", "old");
  ASSERT_TRUE(cache_->RequestFile(0, 500, 7, U(Url("/file/a"))));
  ASSERT_TRUE(receiver_.WaitFor(1));
  const DWORD number = receiver_.Notices()[0].number;

  SetBody("a", "the new observation");
  ASSERT_TRUE(cache_->RefreshFile(number));
  ASSERT_TRUE(receiver_.WaitFor(2));
  const auto notice = receiver_.Notices()[1];
  EXPECT_EQ(notice.number, number);
  EXPECT_EQ(notice.group, 500u);
  EXPECT_EQ(notice.result, 0u);
  EXPECT_EQ(Cached(number), "the new observation");
  CACHE_FILE_REC record;
  ASSERT_TRUE(cache_->GetFileInfo(number, record, FALSE));
  EXPECT_EQ(record.extra, 7u);
  std::vector<DWORD> numbers;
  cache_->GetFileNumbers(numbers, 0);
  EXPECT_EQ(numbers.size(), 1u);
  EXPECT_FALSE(cache_->RefreshFile(number + 1));
}

TEST_F(InternetCacheTest, AFailedDownloadKeepsTheOldFile) {
  SetBody("a", "good data");
  ASSERT_TRUE(cache_->RequestFile(0, 500, 0, U(Url("/file/a"))));
  ASSERT_TRUE(receiver_.WaitFor(1));
  const DWORD number = receiver_.Notices()[0].number;

  SetBody("a", "");  // an empty answer
  ASSERT_TRUE(cache_->RefreshFile(number));
  ASSERT_TRUE(receiver_.WaitFor(2));
  auto notice = receiver_.Notices()[1];
  EXPECT_EQ(notice.number, number);
  EXPECT_EQ(notice.group, 500u);
  EXPECT_EQ(notice.result, 6u);
  EXPECT_EQ(Cached(number), "good data");
  EXPECT_FALSE(DownloadFileLeft());

  // A server that is not there: a new file fails with the queue's status and stores nothing.
  const int closedPort = ClosedPort();
  ASSERT_GT(closedPort, 0);
  const std::string dead = "http://127.0.0.1:" + std::to_string(closedPort) + "/file/x";
  ASSERT_TRUE(cache_->RequestFile(0, 600, 0, U(std::u16string(dead.begin(), dead.end()))));
  ASSERT_TRUE(receiver_.WaitFor(3));
  notice = receiver_.Notices()[2];
  EXPECT_EQ(notice.number, 0u);
  EXPECT_EQ(notice.group, 600u);
  EXPECT_NE(notice.result, 0u);
  std::vector<DWORD> numbers;
  cache_->GetFileNumbers(numbers, 0);
  EXPECT_EQ(numbers, std::vector<DWORD>{number});
  EXPECT_FALSE(DownloadFileLeft());
}

// A receiver that asks for the same URL again as soon as it hears of it.
class RefreshingReceiver : public IInternetCacheReceiveCallback {
 public:
  explicit RefreshingReceiver(CInternetCache& cache) : cache_(cache) {}
  void OnFileReceived(DWORD number, DWORD, DWORD, DWORD result) override {
    if (result == 0 && !asked_.exchange(true)) queued_ = cache_.RefreshFile(number) != FALSE;
  }
  std::atomic<bool> queued_{false};

 private:
  CInternetCache& cache_;
  std::atomic<bool> asked_{false};
};

TEST_F(InternetCacheTest, AUrlAskedForAgainWhenItArrivesIsFetchedAgain) {
  SetBody("a", "one");
  RefreshingReceiver refresher(*cache_);
  cache_->AddReceiver(&refresher);
  ASSERT_TRUE(cache_->RequestFile(0, 5, 0, U(Url("/file/a"))));
  ASSERT_TRUE(receiver_.WaitFor(2));
  EXPECT_TRUE(refresher.queued_);
  EXPECT_EQ(Hits("/file/a"), 2);
  const auto notices = receiver_.Notices();
  EXPECT_EQ(notices[1].number, notices[0].number);
  EXPECT_EQ(notices[1].result, 0u);
  cache_.reset();  // before the receivers go
}

TEST_F(InternetCacheTest, AGroupIsRefreshedTogether) {
  for (const char* name : {"a", "b", "c"}) SetBody(name, std::string("v1 ") + name);
  ASSERT_TRUE(cache_->RequestFile(0, 900, 0, U(Url("/file/a"))));
  ASSERT_TRUE(cache_->RequestFile(0, 900, 1, U(Url("/file/b"))));
  ASSERT_TRUE(cache_->RequestFile(0, 901, 0, U(Url("/file/c"))));
  ASSERT_TRUE(receiver_.WaitFor(3));
  for (const char* name : {"a", "b", "c"}) SetBody(name, std::string("v2 ") + name);

  EXPECT_FALSE(cache_->RefreshGroup(12345));
  ASSERT_TRUE(cache_->RefreshGroup(900));
  ASSERT_TRUE(receiver_.WaitFor(5));
  for (const auto& notice : receiver_.Notices()) EXPECT_EQ(notice.result, 0u);
  const DWORD a = cache_->FindByName(U(Url("/file/a")));
  const DWORD b = cache_->FindByName(U(Url("/file/b")));
  const DWORD c = cache_->FindByName(U(Url("/file/c")));
  EXPECT_EQ(Cached(a), "v2 a");
  EXPECT_EQ(Cached(b), "v2 b");
  EXPECT_EQ(Cached(c), "v1 c");
  EXPECT_EQ(Hits("/file/c"), 1);
  CACHE_FILE_REC record;
  ASSERT_TRUE(cache_->GetFileInfo(b, record, FALSE));
  EXPECT_EQ(record.group, 900u);
  EXPECT_EQ(record.extra, 1u);
}

TEST_F(InternetCacheTest, AUrlAskedForTwiceWhilePendingIsDownloadedOnce) {
  SetBody("a", "once");
  ASSERT_TRUE(cache_->RequestFile(0, 1, 0, U(Url("/slow"))));
  ASSERT_TRUE(gate_.WaitEntered());
  ASSERT_TRUE(cache_->RequestFile(0, 2, 0, U(Url("/file/a"))));
  ASSERT_TRUE(cache_->RequestFile(0, 2, 0, U(Url("/file/a"))));
  gate_.Open();
  ASSERT_TRUE(receiver_.WaitFor(2));
  EXPECT_FALSE(receiver_.WaitFor(3, 500));
  EXPECT_EQ(Hits("/file/a"), 1);
  std::vector<DWORD> numbers;
  cache_->GetFileNumbers(numbers, 2);
  EXPECT_EQ(numbers.size(), 1u);
}

TEST_F(InternetCacheTest, SwitchingOffCancelsPendingDownloads) {
  SetBody("b", "never fetched");
  ASSERT_TRUE(cache_->RequestFile(0, 1, 0, U(Url("/slow"))));
  ASSERT_TRUE(gate_.WaitEntered());
  ASSERT_TRUE(cache_->RequestFile(0, 2, 0, U(Url("/file/b"))));
  cache_->Enable(FALSE, nullptr);
  EXPECT_FALSE(cache_->RequestFile(0, 3, 0, U(Url("/file/b"))));
  gate_.Open();
  // Nothing further is fetched or announced, and no download file is left.
  EXPECT_FALSE(receiver_.WaitFor(1, 1500));
  EXPECT_EQ(Hits("/file/b"), 0);
  EXPECT_FALSE(DownloadFileLeft());

  cache_->Enable(TRUE, u"\\Cache\\");
  ASSERT_TRUE(cache_->RequestFile(0, 2, 0, U(Url("/file/b"))));
  ASSERT_TRUE(receiver_.WaitFor(1));
  EXPECT_EQ(receiver_.Notices()[0].result, 0u);
}

TEST_F(InternetCacheTest, ACacheDestroyedMidDownloadHearsNothingMore) {
  ASSERT_TRUE(cache_->RequestFile(0, 1, 0, U(Url("/slow"))));
  ASSERT_TRUE(gate_.WaitEntered());
  cache_.reset();
  gate_.Open();
  EXPECT_FALSE(receiver_.WaitFor(1, 1500));
  EXPECT_FALSE(DownloadFileLeft());
  EXPECT_FALSE(std::filesystem::exists(device_.Root() / "Cache" / "0000"));
}

}  // namespace
