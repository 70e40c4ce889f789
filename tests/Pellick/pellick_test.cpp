// The receiver program as its clients meet it: started by the client when missing, performing
// requests on a local server, answering malformed messages with 0, ending itself when idle.
#include "receiver/receiver_client.h"
#include "receiver/receiver_names.h"
#include "receiver_device.h"
#include "streams/byte_storage.h"
#include "wait_until.h"
#include "wire_bytes.h"

#include <win/kernel.h>
#include <win/registry.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;
using qor::test::WaitUntil;
using qor::test::WireInt;
using qor::test::WireText;

std::vector<BYTE> Record(DWORD version, const std::u16string& method, const std::u16string& url) {
  std::vector<BYTE> all;
  for (const auto& part : {WireInt(version), WireInt(0), WireText(method), WireText(url), WireText(u""), WireText(u""), WireInt(0)})
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

class PellickTest : public qor::test::ReceiverDeviceTest {
 protected:
  void SetUp() override {
    ReceiverDeviceTest::SetUp();
    SetReceiverIdleTime(400);
    auto& routes = server_.Routes();
    routes.Get("/weather", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("sunny, 21 C", "text/plain");
    });
    routes.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("form " + req.body, "text/plain");
    });
    routes.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such page", "text/plain");
    });
    routes.Get("/flood", [](const httplib::Request&, httplib::Response& res) {
      // 40 MiB, more than any answer the receiver keeps, sent in pieces as it is asked for.
      constexpr size_t kTotal = size_t{40} << 20;
      res.set_content_provider(kTotal, "application/octet-stream", [](size_t offset, size_t length, httplib::DataSink& sink) {
        static const std::string block(size_t{1} << 16, 'x');
        return sink.write(block.data(), std::min({length, block.size(), kTotal - offset}));
      });
    });
    routes.Get(R"(/sized/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(Pattern(std::stoul(req.matches[1])), "application/octet-stream");
    });
    routes.Get(R"(/unsized/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      // No Content-Length: the answer's size is known only at its end.
      const std::string body = Pattern(std::stoul(req.matches[1]));
      res.set_chunked_content_provider("application/octet-stream", [body](size_t offset, httplib::DataSink& sink) {
        if (offset < body.size()) return sink.write(body.data() + offset, std::min<size_t>(65536, body.size() - offset));
        sink.done();
        return true;
      });
    });
    routes.Get("/held", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock<std::mutex> guard(gateLock_);
      gateChanged_.wait_for(guard, std::chrono::seconds(20), [this] { return gateOpen_; });
      res.set_content("held answer", "text/plain");
    });
    ASSERT_TRUE(server_.Start());
  }

  void OpenGate() {
    std::lock_guard<std::mutex> guard(gateLock_);
    gateOpen_ = true;
    gateChanged_.notify_all();
  }

  void TearDown() override {
    OpenGate();
    ReceiverDeviceTest::TearDown();
  }

  // `size` bytes that differ with their place and with the size.
  static std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31) ^ (i >> 10) ^ size);
    return bytes;
  }

  static std::string Bytes(const CByteStorage& stream) {
    return std::string(reinterpret_cast<const char*>(stream.GetBuffer()), stream.GetSize());
  }

  std::mutex gateLock_;
  std::condition_variable gateChanged_;
  bool gateOpen_ = false;
};

TEST_F(PellickTest, TheClientStartsTheReceiverWhichFetchesAndThenEndsWhenIdle) {
  ASSERT_EQ(FindWindowW(RECEIVER_WINDOW_CLASS, nullptr), nullptr);
  CReceiverClient client;
  CByteStorage answer;
  std::u16string url = server_.WideUrl("/weather");
  EXPECT_EQ(client.SendRequestAndWait(url.c_str(), nullptr, u"GET", nullptr, nullptr, 0, &answer, 60000), 0u);
  EXPECT_EQ(Bytes(answer), "sunny, 21 C");
  ASSERT_EQ(server_.Seen().size(), 1u);
  EXPECT_EQ(server_.Seen()[0].Header("User-Agent"), "Pellick");

  HWND first = FindWindowW(RECEIVER_WINDOW_CLASS, nullptr);
  ASSERT_NE(first, nullptr);
  // Idle with nothing outstanding: the program ends by itself.
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(first); }));

  // The next request starts it again.
  CByteStorage again;
  EXPECT_EQ(client.SendRequestAndWait(url.c_str(), nullptr, u"GET", nullptr, nullptr, 0, &again, 60000), 0u);
  EXPECT_EQ(Bytes(again), "sunny, 21 C");
  HWND second = FindWindowW(RECEIVER_WINDOW_CLASS, nullptr);
  EXPECT_NE(second, nullptr);
  EXPECT_NE(second, first);
}

TEST_F(PellickTest, PairsBecomeFormFieldsAndErrorPagesAreAnswers) {
  SetReceiverIdleTime(20000);
  CReceiverClient client;
  NAME_VALUE_LIST pairs;
  AddNameValuePair(&pairs, u"city", u"San Jose");
  CByteStorage form, missing, badUrl;
  std::u16string formUrl = server_.WideUrl("/form"), missingUrl = server_.WideUrl("/missing");
  EXPECT_EQ(client.SendRequestAndWait(formUrl.c_str(), &pairs, u"POST", u"p1", u"p2", 0, &form, 60000), 0u);
  EXPECT_EQ(Bytes(form), "form city=San+Jose");
  EXPECT_EQ(client.SendRequestAndWait(missingUrl.c_str(), nullptr, u"GET", nullptr, nullptr, 0, &missing, 60000), 0u);
  EXPECT_EQ(Bytes(missing), "no such page");
  // A bad URL ends at once, often before the receiver has noted who asked: the reply must
  // reach the requester all the same.
  for (int i = 0; i < 20; ++i)
    ASSERT_EQ(client.SendRequestAndWait(u"nonsense", nullptr, u"GET", nullptr, nullptr, 0, &badUrl, 10000), 9u) << i;
  EXPECT_EQ(badUrl.GetSize(), 0u);
}

// Answers of many sizes one after another, with and without a length said beforehand, larger and
// smaller than the one before and than what the receiver keeps: each reaches its requester whole,
// with none of an earlier answer's bytes.
TEST_F(PellickTest, AnswersOfManySizesInARowArriveWhole) {
  SetReceiverIdleTime(20000);
  CReceiverClient client;
  struct Case {
    const char* path;
    size_t size;
  };
  for (const Case& c : {Case{"/sized/", size_t{1} << 20}, Case{"/sized/", size_t{3} << 20}, Case{"/sized/", 100000},
                        Case{"/unsized/", size_t{1} << 20}, Case{"/sized/", (size_t{2} << 20) + 1},
                        Case{"/sized/", size_t{5} << 20}, Case{"/sized/", 70000}, Case{"/sized/", size_t{1} << 20}}) {
    CByteStorage answer;
    const std::u16string url = server_.WideUrl(c.path + std::to_string(c.size));
    ASSERT_EQ(client.SendRequestAndWait(url.c_str(), nullptr, u"GET", nullptr, nullptr, 0, &answer, 60000), 0u)
        << c.path << c.size;
    EXPECT_EQ(answer.GetSize(), c.size) << c.path << c.size;
    EXPECT_TRUE(Bytes(answer) == Pattern(c.size)) << c.path << c.size;
  }
}

TEST_F(PellickTest, AnAnswerPastTheLimitIsRefusedAndTheReceiverGoesOn) {
  SetReceiverIdleTime(20000);
  CReceiverClient client;
  CByteStorage flood, after;
  std::u16string floodUrl = server_.WideUrl("/flood"), url = server_.WideUrl("/weather");
  // Status 2: the answer was refused while it was read.
  EXPECT_EQ(client.SendRequestAndWait(floodUrl.c_str(), nullptr, u"GET", nullptr, nullptr, 0, &flood, 60000), 2u);
  EXPECT_EQ(flood.GetSize(), 0u);
  EXPECT_EQ(client.SendRequestAndWait(url.c_str(), nullptr, u"GET", nullptr, nullptr, 0, &after, 60000), 0u);
  EXPECT_EQ(Bytes(after), "sunny, 21 C");
}

// What a requester hears of a refused flood: the status, how many bytes came with it, and
// whether they are the flood's own.
class Refusals : public IReceiverReplyCallback {
 public:
  struct Heard {
    DWORD status;
    DWORD size;
    bool floodBytes;
  };
  void OnReceiverReply(DWORD status, DWORD, const void* data, DWORD size) override {
    const char* bytes = static_cast<const char*>(data);
    const bool floodBytes = bytes && std::all_of(bytes, bytes + size, [](char c) { return c == 'x'; });
    std::lock_guard<std::mutex> guard(lock_);
    heard_.push_back(Heard{status, size, floodBytes});
  }
  std::vector<Heard> All() {
    std::lock_guard<std::mutex> guard(lock_);
    return heard_;
  }

 private:
  std::mutex lock_;
  std::vector<Heard> heard_;
};

// A refusal carries the megabytes that had come, which a busy machine takes long to move from
// the receiver to each requester: every requester hears of every refusal all the same, round
// after round, and the receiver goes on serving.
TEST_F(PellickTest, EveryRequesterHearsOfEachRefusalWithTheBytesThatHadCome) {
  SetReceiverIdleTime(20000);
  const std::u16string floodUrl = server_.WideUrl("/flood");
  constexpr size_t kRequesters = 4;
  constexpr size_t kRounds = 3;
  std::vector<std::unique_ptr<CReceiverClient>> clients;
  std::vector<Refusals> heard(kRequesters);
  for (size_t i = 0; i < kRequesters; ++i) clients.push_back(std::make_unique<CReceiverClient>());
  for (size_t round = 1; round <= kRounds; ++round) {
    for (size_t i = 0; i < kRequesters; ++i)
      ASSERT_NE(clients[i]->SendRequest(floodUrl.c_str(), nullptr, u"GET", nullptr, nullptr, 0, &heard[i]), 0u);
    // A reply lost on its way is never heard: the round ends with the requesters' own time-out.
    ASSERT_TRUE(WaitUntil(
        [&] {
          return std::all_of(heard.begin(), heard.end(), [&](Refusals& each) { return each.All().size() >= round; });
        },
        60s))
        << "round " << round;
  }
  for (size_t i = 0; i < kRequesters; ++i) {
    const std::vector<Refusals::Heard> got = heard[i].All();
    EXPECT_EQ(got.size(), kRounds) << "requester " << i;
    for (const Refusals::Heard& each : got) {
      EXPECT_EQ(each.status, 2u) << "requester " << i;
      // The answer kept is at most 32 MiB, the request id's 4 bytes included.
      EXPECT_GT(each.size, 0u) << "requester " << i;
      EXPECT_LE(each.size, 33554428u) << "requester " << i;
      EXPECT_TRUE(each.floodBytes) << "requester " << i;
    }
  }
  CReceiverClient client;
  CByteStorage after;
  const std::u16string url = server_.WideUrl("/weather");
  EXPECT_EQ(client.SendRequestAndWait(url.c_str(), nullptr, u"GET", nullptr, nullptr, 0, &after, 60000), 0u);
  EXPECT_EQ(Bytes(after), "sunny, 21 C");
}

class Replies : public IReceiverReplyCallback {
 public:
  void OnReceiverReply(DWORD status, DWORD id, const void* data, DWORD size) override {
    std::lock_guard<std::mutex> guard(lock_);
    got_.push_back(std::to_string(status) + ":" + std::to_string(id) + ":" +
                   (data ? std::string(static_cast<const char*>(data), size) : std::string()));
  }
  std::vector<std::string> Got() {
    std::lock_guard<std::mutex> guard(lock_);
    return got_;
  }

 private:
  std::mutex lock_;
  std::vector<std::string> got_;
};

TEST_F(PellickTest, RequestersOfOneUrlPendingTogetherEachGetTheAnswer) {
  SetReceiverIdleTime(20000);
  std::u16string url = server_.WideUrl("/held");
  CReceiverClient clientA, clientB;  // two requesting windows, as two processes would have
  Replies first, second, other;
  DWORD a = clientA.SendRequest(url.c_str(), nullptr, u"GET", nullptr, nullptr, 0, &first);
  DWORD b = clientA.SendRequest(url.c_str(), nullptr, u"GET", nullptr, nullptr, 0, &second);
  DWORD c = clientB.SendRequest(url.c_str(), nullptr, u"GET", nullptr, nullptr, 0, &other);
  ASSERT_NE(a, 0u);
  // One transfer serves them all: the queue hands out the pending request's id again.
  EXPECT_EQ(b, a);
  EXPECT_EQ(c, a);
  OpenGate();
  std::string expected = "0:" + std::to_string(a) + ":held answer";
  EXPECT_TRUE(WaitUntil([&] { return !first.Got().empty() && !second.Got().empty() && !other.Got().empty(); }, 30s));
  EXPECT_EQ(first.Got(), std::vector<std::string>{expected});
  EXPECT_EQ(second.Got(), std::vector<std::string>{expected});
  EXPECT_EQ(other.Got(), std::vector<std::string>{expected});
  EXPECT_EQ(server_.Seen().size(), 1u);
}

// Talks to the receiver window directly, as a client built elsewhere would.
class Requester {
 public:
  Requester() {
    window_.SetCopyDataCallback(&Requester::OnReply, this);
    window_.Create();
  }
  LRESULT Send(HWND receiver, ULONG_PTR kind, const std::vector<BYTE>& data) {
    return window_.SendCopyData(receiver, kind, data.empty() ? nullptr : data.data(), static_cast<DWORD>(data.size()));
  }
  bool WaitReply(ULONG_PTR* status, std::vector<BYTE>* bytes) {
    return WaitUntil(
        [&] {
          std::lock_guard<std::mutex> guard(lock_);
          if (replies_.empty()) return false;
          *status = replies_.front().first;
          *bytes = replies_.front().second;
          return true;
        },
        30s);
  }

 private:
  static LRESULT OnReply(HWND, const COPYDATASTRUCT* data, void* context) {
    auto* self = static_cast<Requester*>(context);
    const BYTE* bytes = static_cast<const BYTE*>(data->lpData);
    std::lock_guard<std::mutex> guard(self->lock_);
    self->replies_.emplace_back(data->dwData, std::vector<BYTE>(bytes, bytes + data->cbData));
    return 0;
  }
  CHiddenWindow window_;
  std::mutex lock_;
  std::vector<std::pair<ULONG_PTR, std::vector<BYTE>>> replies_;
};

TEST_F(PellickTest, MalformedMessagesAreAnsweredZeroAndFailedRequestsReplyWithTheirIdOnly) {
  SetReceiverIdleTime(20000);
  CReceiverClient client;
  HWND receiver = client.StartReceiver();
  ASSERT_NE(receiver, nullptr);
  Requester requester;

  std::u16string url = server_.WideUrl("/weather");
  std::vector<BYTE> good = Record(4, u"GET", url);
  EXPECT_EQ(requester.Send(receiver, 1, Record(3, u"GET", url)), 0);  // old version
  EXPECT_EQ(requester.Send(receiver, 1, std::vector<BYTE>(good.begin(), good.end() - 5)), 0);  // cut short
  std::vector<BYTE> huge = good;
  huge[8] = 0xFF;  // a method length far beyond the record
  huge[9] = 0xFF;
  EXPECT_EQ(requester.Send(receiver, 1, huge), 0);
  EXPECT_EQ(requester.Send(receiver, 1, {}), 0);
  EXPECT_EQ(requester.Send(receiver, 7, good), 0);
  EXPECT_EQ(requester.Send(receiver, 2, WireInt(4242)), 1);  // cancelling an unknown id

  LRESULT id = requester.Send(receiver, 1, Record(4, u"GET", u"http://"));
  ASSERT_GT(id, 0);
  ULONG_PTR status = 0;
  std::vector<BYTE> reply;
  ASSERT_TRUE(requester.WaitReply(&status, &reply));
  EXPECT_EQ(status, 9u);
  EXPECT_EQ(reply, WireInt(static_cast<DWORD>(id)));
}

// A requester whose window thread is stuck in the first reply it is given, until released.
class StuckRequester {
 public:
  StuckRequester() {
    window_.SetCopyDataCallback(&StuckRequester::OnReply, this);
    window_.Create();
  }
  ~StuckRequester() {
    Release();
    window_.Stop();
  }
  LRESULT Send(HWND receiver, const std::vector<BYTE>& data) {
    return window_.SendCopyData(receiver, 1, data.data(), static_cast<DWORD>(data.size()));
  }
  bool Stuck() {
    std::lock_guard<std::mutex> guard(lock_);
    return stuck_;
  }
  void Release() {
    std::lock_guard<std::mutex> guard(lock_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  static LRESULT OnReply(HWND, const COPYDATASTRUCT*, void* context) {
    auto* self = static_cast<StuckRequester*>(context);
    std::unique_lock<std::mutex> guard(self->lock_);
    self->stuck_ = true;
    self->changed_.wait(guard, [self] { return self->released_; });
    return 0;
  }
  CHiddenWindow window_;
  std::mutex lock_;
  std::condition_variable changed_;
  bool stuck_ = false;
  bool released_ = false;
};

// A reply goes from the worker, or from the receiver's window thread when the request ended
// before it was noted (a bad URL often does): neither may wait on a requester without limit.
TEST_F(PellickTest, ARequesterThatTakesNoReplyHoldsUpNoOtherRequester) {
  SetReceiverIdleTime(20000);
  const std::u16string weather = server_.WideUrl("/weather");
  for (const std::u16string& stuckUrl : {weather, std::u16string(u"nonsense")}) {
    SCOPED_TRACE(std::string(stuckUrl.begin(), stuckUrl.end()));
    CReceiverClient client;
    HWND receiver = client.StartReceiver();
    ASSERT_NE(receiver, nullptr);
    StuckRequester stuck;
    ASSERT_GT(stuck.Send(receiver, Record(4, u"GET", stuckUrl)), 0);
    ASSERT_TRUE(WaitUntil([&] { return stuck.Stuck(); }, 30s));

    CByteStorage answer;
    const std::u16string other = server_.WideUrl("/weather?other");
    EXPECT_EQ(client.SendRequestAndWait(other.c_str(), nullptr, u"GET", nullptr, nullptr, 0, &answer, 30000), 0u);
    EXPECT_EQ(Bytes(answer), "sunny, 21 C");
    stuck.Release();
  }
}

}  // namespace
