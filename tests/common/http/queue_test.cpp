// The request queue against a local server: what goes on the wire, how answers come back, the
// statuses of failures, and the order of service.
#include "http/requests_queue.h"
#include "raw_http_server.h"
#include "recording_callback.h"
#include "release_gate.h"
#include "temp_device.h"
#include "test_http_server.h"
#include "wait_until.h"

#include <win/connmgr.h>
#include <win/device_paths.h>
#include <win/message_box.h>
#include <win/registry.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using qor::test::Gate;
using qor::test::RecordingCallback;
using qor::test::TestHttpServer;

// 600 kB that differ from one 4096-byte piece to the next, so a piece lost, doubled or out of
// place shows in the body.
std::string LargeBody() {
  std::string body(600000, '\0');
  // Adding i / 4096 shifts the byte pattern by one at each 4096-byte boundary, so byte 4096 is
  // 4096*131+1 rather than repeating byte 0's value.
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 131 + i / 4096);
  return body;
}

class QueueTest : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    auto& routes = server_.Routes();
    routes.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello world", "text/plain; charset=utf-8");
    });
    routes.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("got " + req.body, "text/plain");
    });
    routes.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      std::string body(10000, 'x');
      for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
      res.set_content(body, "application/octet-stream");
    });
    routes.Get("/large", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(LargeBody(), "application/octet-stream");
    });
    routes.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("<html>not here</html>", "text/html");
    });
    routes.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
    // Holds the server thread until the test opens the gate, so the queue's worker stays busy on
    // this request and later ones wait.
    routes.Get("/held", [this](const httplib::Request&, httplib::Response& res) {
      gate_.WaitOpen();
      res.set_content("held", "text/plain");
    });
    routes.Get("/stalled", [this](const httplib::Request&, httplib::Response& res) {
      // Announces 100 bytes but sends only the first 10, then waits on the gate for up to 40000 ms
      // and ends the stream, so the client's read hangs mid-body.
      res.set_content_provider(100, "text/plain", [this](size_t offset, size_t, httplib::DataSink& sink) {
        if (offset == 0) return sink.write("first part", 10);
        gate_.WaitOpen(40000);
        return false;
      });
    });
    ASSERT_TRUE(server_.Start());
  }
  // Opening the gate releases any server thread still held by /held or /stalled, so the server can
  // shut down.
  void TearDown() override { gate_.Open(); }

  DWORD Get(CRequestsQueue& queue, const std::string& path, IHttpClientCallback* callback, DWORD flags = 0) {
    std::u16string url = server_.WideUrl(path);
    return queue.AddRequest(url.c_str(), nullptr, nullptr, u"GET", nullptr, nullptr, flags, callback);
  }

  // Writes the phone status as a REG_DWORD that the queue reads; the key is created if absent.
  static void SetPhoneStatus(DWORD status) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\System\\State\\Phone", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, u"Status", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&status), sizeof(status));
    RegCloseKey(key);
  }

  Gate gate_;
  TestHttpServer server_;
};

TEST_F(QueueTest, GetSendsTheHeaderBlockAndBodyAsGivenAndStreamsTheAnswer) {
  qor::test::RawHttpServer raw(
      "HTTP/1.0 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 11\r\n\r\nhello world");
  ASSERT_TRUE(raw.Start());
  CRequestsQueue queue;
  RecordingCallback callback;
  NAME_VALUE_LIST headers, fields;
  AddNameValuePair(&headers, u"X-Station", u"EGLL");
  AddNameValuePair(&fields, u"a b", u"x/y");
  AddNameValuePair(&fields, u"city", u"\u0141\u00f3d\u017a");
  std::u16string url = raw.WideUrl("/hello?x=1");
  // The form fields go into the body even though the method is GET.
  DWORD id = queue.AddRequest(url.c_str(), &headers, &fields, u"GET", u"unused", nullptr, 0, &callback);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(callback.WaitFinished());

  auto requests = raw.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string& wire = requests[0];
  EXPECT_EQ(wire.rfind("GET /hello?x=1 HTTP/1.0\r\n", 0), 0u) << wire;
  EXPECT_NE(wire.find("\r\nUser-Agent: Pellick\r\n"), std::string::npos) << wire;
  // The caller's lines, then the form type, in that order; the body goes with GET as well.
  size_t station = wire.find("\r\nX-Station: EGLL\r\n");
  size_t type = wire.find("\r\nContent-Type: application/x-www-form-urlencoded\r\n");
  ASSERT_NE(station, std::string::npos) << wire;
  ASSERT_NE(type, std::string::npos) << wire;
  EXPECT_LT(station, type);
  // 25 is the length of the encoded body checked below: 9 bytes for "a+b=x%2Fy", 1 for "&" and 15
  // for the city field; a space becomes "+" and "/" becomes "%2F".
  EXPECT_NE(wire.find("\r\nContent-Length: 25\r\n"), std::string::npos) << wire;
  EXPECT_EQ(wire.substr(wire.find("\r\n\r\n") + 4), "a+b=x%2Fy&city=%41%F3d%7A");

  auto events = callback.EventsOf(id);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].event, HTTP_EVENT_START);
  EXPECT_EQ(events[0].result, 0u);
  EXPECT_EQ(events[1].event, HTTP_EVENT_CONTENT_TYPE);
  // For this event value1 carries the announced Content-Length.
  EXPECT_EQ(events[1].value1, 11u);  // Content-Length
  // The content type arrives as UTF-16 with its terminating zero counted in the size, hence size /
  // 2 and the trailing '\0' below.
  std::u16string contentType(reinterpret_cast<const char16_t*>(events[1].data.data()), events[1].data.size() / 2);
  EXPECT_EQ(contentType, std::u16string(u"text/plain; charset=utf-8") + u'\0');
  EXPECT_EQ(events[2].event, HTTP_EVENT_CHUNK);
  EXPECT_EQ(events[2].data, "hello world");
  EXPECT_EQ(events[3].event, HTTP_EVENT_FINISHED);
  EXPECT_EQ(callback.Status(id), 0);
}

TEST_F(QueueTest, PostCarriesTheEncodedFormFields) {
  CRequestsQueue queue;
  RecordingCallback callback;
  NAME_VALUE_LIST fields;
  AddNameValuePair(&fields, u"q", u"New York");
  AddNameValuePair(&fields, u"n", u"1-2_3");
  std::u16string url = server_.WideUrl("/form");
  DWORD id = queue.AddRequest(url.c_str(), nullptr, &fields, u"POST", nullptr, nullptr, 0, &callback);
  ASSERT_TRUE(callback.WaitFinished());
  EXPECT_EQ(callback.Status(id), 0);
  EXPECT_EQ(callback.Body(id), "got q=New+York&n=1-2_3");
  auto seen = server_.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].Header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(QueueTest, AnswersOfKnownAndUnknownLengthArriveInChunksOfAtMost4096Bytes) {
  CRequestsQueue queue;
  RecordingCallback callback;
  DWORD sized = Get(queue, "/big", &callback);
  // Far more than the connection delivers at once, so it comes in many reads.
  DWORD large = Get(queue, "/large", &callback);
  // Chunked framing exactly as a server may send it, whatever the request's version.
  qor::test::RawHttpServer raw(
      "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Type: text/plain\r\n\r\n"
      "BB8\r\n" + std::string(3000, '0') + "\r\n" + "BB8\r\n" + std::string(3000, '1') + "\r\n" +
      "bb8\r\n" + std::string(3000, '2') + "\r\n0\r\n\r\n");
  ASSERT_TRUE(raw.Start());
  std::u16string chunkedUrl = raw.WideUrl("/chunked");
  // The chunk sizes are hex, in both cases: BB8 and bb8 are each 3000 bytes.
  DWORD chunked = queue.AddRequest(chunkedUrl.c_str(), nullptr, nullptr, u"GET", nullptr, nullptr, 0, &callback);
  ASSERT_TRUE(callback.WaitFinished(3));

  std::string expected(10000, 'x');
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<char>('a' + i % 26);
  EXPECT_EQ(callback.Body(sized), expected);
  EXPECT_EQ(callback.Body(chunked), std::string(3000, '0') + std::string(3000, '1') + std::string(3000, '2'));
  EXPECT_TRUE(callback.Body(large) == LargeBody()) << "the 600 kB answer differs";
  for (DWORD id : {sized, chunked, large}) {
    EXPECT_EQ(callback.Status(id), 0);
    DWORD total = 0;
    for (const auto& e : callback.EventsOf(id)) {
      if (e.event != HTTP_EVENT_CHUNK) continue;
      // Each chunk event carries at most 4096 bytes and value2 is the running total.
      EXPECT_LE(e.data.size(), 4096u);
      total += static_cast<DWORD>(e.data.size());
      EXPECT_EQ(e.value2, total);
      // The reported size is the larger of the announced length and what came so far.
      const DWORD announced = id == sized ? 10000 : id == large ? 600000 : 0;
      // For /big the first chunk of 4096 bytes gives value1 10000; for the chunked answer nothing
      // is announced, so value1 follows the total: 3000, 6000, 9000 if each piece comes whole.
      EXPECT_EQ(e.value1, std::max(announced, total));
    }
  }
}

TEST_F(QueueTest, ErrorPagesAreDataAndFailuresHaveTheirStatus) {
  CRequestsQueue queue;
  RecordingCallback callback;
  DWORD missing = Get(queue, "/missing", &callback);
  DWORD empty = Get(queue, "/empty", &callback);
  DWORD badUrl = queue.AddRequest(u"no scheme here", nullptr, nullptr, u"GET", nullptr, nullptr, 0, &callback);
  // Nobody listens on port 1.
  DWORD refused = queue.AddRequest(u"http://127.0.0.1:1/", nullptr, nullptr, u"GET", nullptr, nullptr, 0, &callback);
  ASSERT_TRUE(callback.WaitFinished(4));
  // A 404 page is still delivered as the body, with status 0.
  EXPECT_EQ(callback.Status(missing), 0);
  EXPECT_EQ(callback.Body(missing), "<html>not here</html>");
  // The statuses the queue gives these failures: 6 for an empty answer, 9 for a URL it cannot
  // parse, 7 for a refused connection.
  EXPECT_EQ(callback.Status(empty), 6);
  EXPECT_EQ(callback.Status(badUrl), 9);
  EXPECT_EQ(callback.Status(refused), 7);
}

TEST_F(QueueTest, AddRequestRefusesMissingArgumentsAndMergesADuplicate) {
  CRequestsQueue queue;
  RecordingCallback callback;
  std::u16string url = server_.WideUrl("/held");
  // A zero id means the request was refused: empty URL, missing or empty method, or no callback.
  EXPECT_EQ(queue.AddRequest(u"", nullptr, nullptr, u"GET", nullptr, nullptr, 0, &callback), 0u);
  EXPECT_EQ(queue.AddRequest(url.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, 0, &callback), 0u);
  EXPECT_EQ(queue.AddRequest(url.c_str(), nullptr, nullptr, u"", nullptr, nullptr, 0, &callback), 0u);
  EXPECT_EQ(queue.AddRequest(url.c_str(), nullptr, nullptr, u"GET", nullptr, nullptr, 0, nullptr), 0u);

  // Ids start at 1; the same URL for the same callback merges into the first request even with
  // another method, while another callback gets its own id 2.
  DWORD first = queue.AddRequest(url.c_str(), nullptr, nullptr, u"GET", nullptr, nullptr, 0, &callback);
  DWORD again = queue.AddRequest(url.c_str(), nullptr, nullptr, u"POST", nullptr, nullptr, 0, &callback);
  RecordingCallback other;
  DWORD otherId = queue.AddRequest(url.c_str(), nullptr, nullptr, u"GET", nullptr, nullptr, 0, &other);
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(again, first);
  EXPECT_EQ(otherId, 2u);
  // The first request was held at the server; opening the gate lets both finish.
  gate_.Open();
  ASSERT_TRUE(callback.WaitFinished());
  ASSERT_TRUE(other.WaitFinished());
  // A finished request no longer merges: the same URL is a new request.
  DWORD later = queue.AddRequest(url.c_str(), nullptr, nullptr, u"GET", nullptr, nullptr, 0, &callback);
  EXPECT_EQ(later, 3u);
  ASSERT_TRUE(callback.WaitFinished(2));
}

// Keeps the queue's worker inside its finishing event until let go, as the receiver program
// does while it hands a whole answer to a program that is slow to take it.
class SlowToFinish : public RecordingCallback {
 public:
  // Holds the worker inside the finishing event: inside_ tells the test it got there, letGo_
  // releases it.
  BOOL OnHttpEvent(DWORD result, DWORD id, DWORD event, DWORD v1, DWORD v2, const void* data, DWORD size) override {
    if (event == HTTP_EVENT_FINISHED) {
      inside_.Open();
      letGo_.WaitOpen();
    }
    return RecordingCallback::OnHttpEvent(result, id, event, v1, v2, data, size);
  }
  Gate inside_, letGo_;
};

TEST_F(QueueTest, AddingARequestNeverWaitsForACallbackUnderWay) {
  CRequestsQueue queue;
  SlowToFinish slow;
  ASSERT_NE(Get(queue, "/hello", &slow), 0u);
  // From here the worker is blocked inside the callback of the /hello request.
  slow.inside_.WaitOpen();

  // Several threads ask at once, two of them for the same page: each add returns while the
  // finishing event still runs, and the two equal ones share one request.
  RecordingCallback other;
  std::atomic<int> returned{0};
  DWORD ids[4] = {};
  std::vector<std::thread> adders;
  const char* paths[4] = {"/big", "/big", "/large", "/missing"};
  for (int i = 0; i < 4; ++i)
    adders.emplace_back([&, i] {
      ids[i] = Get(queue, paths[i], &other);
      ++returned;
    });
  // All four adds must return while the worker is still held; the callback is released only after
  // that.
  EXPECT_TRUE(qor::test::WaitUntil([&] { return returned == 4; }, 10s)) << "adds waited for the callback under way";
  slow.letGo_.Open();
  for (auto& adder : adders) adder.join();
  EXPECT_EQ(ids[0], ids[1]) << "equal requests merged";
  std::set<DWORD> distinct(std::begin(ids), std::end(ids));
  // Four ids with two merged give three distinct values, none of them zero.
  EXPECT_EQ(distinct.size(), 3u);
  EXPECT_EQ(distinct.count(0), 0u);
  ASSERT_TRUE(other.WaitFinished(3));
  ASSERT_TRUE(slow.WaitFinished());
}

// Asks for its URL once more when its first answer is finished, from inside the callback.
class AskAgain : public RecordingCallback {
 public:
  AskAgain(CRequestsQueue& queue, std::u16string url) : queue_(queue), url_(std::move(url)) {}
  BOOL OnHttpEvent(DWORD result, DWORD id, DWORD event, DWORD v1, DWORD v2, const void* data, DWORD size) override {
    // Asked before the event is recorded: once the last finish is recorded the test may end and
    // this object with it, so nothing of it may be touched after that.
    if (event == HTTP_EVENT_FINISHED && !second_)
      second_ = queue_.AddRequest(url_.c_str(), nullptr, nullptr, u"GET", nullptr, nullptr, 0, this);
    return RecordingCallback::OnHttpEvent(result, id, event, v1, v2, data, size);
  }
  DWORD second_ = 0;

 private:
  CRequestsQueue& queue_;
  std::u16string url_;
};

TEST_F(QueueTest, AskingAgainForAFinishedUrlMakesANewRequest) {
  CRequestsQueue queue;
  AskAgain callback(queue, server_.WideUrl("/hello"));
  DWORD first = Get(queue, "/hello", &callback);
  ASSERT_TRUE(callback.WaitFinished(2));
  // The add from inside the callback is a new request, not merged into the finished one.
  EXPECT_NE(callback.second_, first);
  EXPECT_EQ(callback.Status(callback.second_), 0);
  EXPECT_EQ(callback.Body(callback.second_), "hello world");
}

TEST_F(QueueTest, RefusingAnEventEndsTheRequestWithStatus2) {
  for (int refuse : {0, 1, 2}) {
    CRequestsQueue queue;
    // The callback answers FALSE to the event whose number equals refuse; the request then ends
    // with status 2 and a finish event.
    RecordingCallback callback(refuse);
    DWORD id = Get(queue, "/big", &callback);
    ASSERT_TRUE(callback.WaitFinished()) << refuse;
    EXPECT_EQ(callback.Status(id), 2) << refuse;
    auto events = callback.EventsOf(id);
    EXPECT_EQ(events.size(), static_cast<size_t>(refuse + 2)) << refuse;  // up to the refusal, then finished
  }
}

TEST_F(QueueTest, AnInteractiveRequestIsServedBeforeWaitingBackgroundOnes) {
  CRequestsQueue queue;
  RecordingCallback callback;
  // Waiting for its start ensures /held has the worker before the other two are queued.
  DWORD held = Get(queue, "/held", &callback);
  ASSERT_TRUE(callback.WaitStarted(held));
  DWORD background = Get(queue, "/hello", &callback);
  DWORD interactive = Get(queue, "/big", &callback, HTTP_REQUEST_INTERACTIVE);
  gate_.Open();
  ASSERT_TRUE(callback.WaitFinished(3));
  // Queued after the background request, the interactive one still finishes before it.
  EXPECT_EQ(callback.FinishOrder(), (std::vector<DWORD>{held, interactive, background}));
}

// A second background request arriving while the first waits for its connection waits its
// turn, and both are fetched; an interactive one ends that wait, and the background request is
// told it had no connection.
TEST_F(QueueTest, OnlyAnInteractiveRequestEndsABackgroundRequestsConnectionWait) {
  for (bool interactive : {false, true}) {
    CRequestsQueue queue;
    RecordingCallback callback;
    qor::net::ConnectionScript waiting;
    waiting.status = CONNMGR_STATUS_WAITINGCONNECTION;
    qor::net::ScriptConnections(waiting);
    // The number of established connections before this round, so the wait below sees when the
    // first request asks for one.
    const unsigned before = qor::net::GetConnectionCounts().established;
    DWORD first = Get(queue, "/hello", &callback);
    ASSERT_TRUE(qor::test::WaitUntil([&] { return qor::net::GetConnectionCounts().established > before; })) << interactive;
    DWORD second = Get(queue, "/big", &callback, interactive ? HTTP_REQUEST_INTERACTIVE : 0);
    // Gives the second request time to reach the queue while the first is still waiting for its
    // connection.
    Sleep(200);
    qor::net::ScriptConnections(qor::net::ConnectionScript{});  // the connection comes up
    ASSERT_TRUE(callback.WaitFinished(2)) << interactive;
    qor::net::ResetConnectionScript();
    // With an interactive second request the first is ended with status 5; otherwise both are
    // fetched.
    EXPECT_EQ(callback.Status(first), interactive ? 5 : 0) << interactive;
    EXPECT_EQ(callback.Status(second), 0) << interactive;
  }
}

TEST_F(QueueTest, CancelledRequestsGetNoFurtherEvents) {
  CRequestsQueue queue;
  RecordingCallback callback, leaving;
  DWORD held = Get(queue, "/held", &callback);
  ASSERT_TRUE(callback.WaitStarted(held));
  DWORD waiting = Get(queue, "/hello", &callback);
  DWORD ofLeaving = Get(queue, "/big", &leaving);
  DWORD kept = Get(queue, "/empty", &callback);
  // 12345 is an id never issued; cancelling it has no effect on the others.
  DWORD ids[] = {held, waiting, 12345};
  queue.CancelRequests(ids, 3);
  // Removing the callback drops its pending request, so leaving gets no events at all.
  queue.RemoveCallback(&leaving);
  gate_.Open();
  ASSERT_TRUE(callback.WaitFinished(1));
  // Only the request that was neither cancelled nor of the removed callback finishes.
  EXPECT_EQ(callback.FinishOrder(), (std::vector<DWORD>{kept}));
  EXPECT_EQ(callback.EventsOf(held).size(), 1u);  // its start, nothing after the cancel
  EXPECT_TRUE(callback.EventsOf(waiting).empty());
  EXPECT_TRUE(leaving.EventsOf(ofLeaving).empty());
}

TEST_F(QueueTest, AStalledReadEndsWithStatus8AndTheQueueGoesOn) {
  CRequestsQueue queue;
  RecordingCallback callback;
  auto start = std::chrono::steady_clock::now();
  DWORD stalled = Get(queue, "/stalled", &callback);
  DWORD next = Get(queue, "/hello", &callback);
  // Allows up to 40000 ms for the first finish, well past the read bound being tested.
  ASSERT_TRUE(callback.WaitFinished(1, 40000));
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(callback.Status(stalled), 8);
  EXPECT_EQ(callback.Body(stalled), "first part");
  // The read gave up after about 15000 ms without data, not at once.
  EXPECT_GE(waited, std::chrono::milliseconds(14900));
  auto chunks = callback.EventsOf(stalled);
  ASSERT_GE(chunks.size(), 2u);
  // The last chunk event before the finish carries status 8 in its result.
  EXPECT_EQ(chunks[chunks.size() - 2].event, HTTP_EVENT_CHUNK);
  EXPECT_EQ(chunks[chunks.size() - 2].result, 8u);
  // Releasing the stalled server thread lets /hello be served by the queue afterwards.
  gate_.Open();
  ASSERT_TRUE(callback.WaitFinished(2));
  EXPECT_EQ(callback.Status(next), 0);
  EXPECT_EQ(callback.Body(next), "hello world");
}

TEST_F(QueueTest, AConnectionIsKeptForTheNextTransfer) {
  CRequestsQueue queue;
  RecordingCallback callback;
  auto before = qor::net::GetConnectionCounts();
  Get(queue, "/hello", &callback);
  ASSERT_TRUE(callback.WaitFinished(1));
  Get(queue, "/big", &callback);
  ASSERT_TRUE(callback.WaitFinished(2));
  auto after = qor::net::GetConnectionCounts();
  // Two transfers, one after the other, needed only one established connection, asked for at low
  // background priority.
  EXPECT_EQ(after.established - before.established, 1u);
  EXPECT_EQ(after.lastPriority, static_cast<DWORD>(CONNMGR_PRIORITY_LOWBKGND));
}

TEST_F(QueueTest, NoConnectionGivesStatus5) {
  CRequestsQueue queue;
  RecordingCallback callback;
  qor::net::ConnectionScript script;
  script.establishFails = true;
  qor::net::ScriptConnections(script);
  DWORD id = Get(queue, "/hello", &callback);
  ASSERT_TRUE(callback.WaitFinished());
  qor::net::ResetConnectionScript();
  auto events = callback.EventsOf(id);
  // Only a start carrying status 5 and the finish; the server never saw a request.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].event, HTTP_EVENT_START);
  EXPECT_EQ(events[0].result, 5u);
  EXPECT_EQ(callback.Status(id), 5);
  EXPECT_TRUE(server_.Seen().empty());
}

TEST_F(QueueTest, WhileRoamingAnInteractiveRequestAsksOnceAndTheAnswerIsKept) {
  SetPhoneStatus(0x200);
  qor::net::ConnectionScript costly;
  costly.cost = 1;
  qor::net::ScriptConnections(costly);
  CRequestsQueue queue;
  RecordingCallback callback;

  // The scripted answer "no" is given to the first question the queue asks.
  qor::ui::ScriptMessageBoxAnswers({IDNO});
  DWORD refused = Get(queue, "/hello", &callback, HTTP_REQUEST_INTERACTIVE);
  ASSERT_TRUE(callback.WaitFinished(1));
  EXPECT_EQ(callback.Status(refused), 5);
  // The remembered "no" holds for the next request without asking again.
  DWORD refusedAgain = Get(queue, "/big", &callback, HTTP_REQUEST_INTERACTIVE);
  ASSERT_TRUE(callback.WaitFinished(2));
  EXPECT_EQ(callback.Status(refusedAgain), 5);
  auto log = qor::ui::MessageBoxLog();
  ASSERT_EQ(log.size(), 1u);
  // The log entry is title, text and answer, separated by "|".
  EXPECT_EQ(log[0], "Connection Manager|No free connection available. Do you want to connect anyway?|7");
  EXPECT_TRUE(qor::net::GetConnectionCounts().lastAskedMaxCost);

  // Five minutes later the question comes again; "yes" connects at any cost.
  qor::kernel::AdvanceTickCount(300001);
  qor::ui::ScriptMessageBoxAnswers({IDYES});
  DWORD accepted = Get(queue, "/hello", &callback, HTTP_REQUEST_INTERACTIVE);
  ASSERT_TRUE(callback.WaitFinished(3));
  EXPECT_EQ(callback.Status(accepted), 0);
  EXPECT_EQ(callback.Body(accepted), "hello world");
  // A second question was asked, answered "yes", and the request went through.
  EXPECT_EQ(qor::ui::MessageBoxLog().size(), 2u);
  qor::net::ResetConnectionScript();
}

}  // namespace
