// The WinInet calls over a local server: what a caller of the raw calls can observe.
#include "raw_http_server.h"
#include "redirect_policy.h"
#include "temp_device.h"
#include "test_http_server.h"

#include <win/kernel.h>
#include <win/wininet.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <thread>

namespace {

// Each test uses the three handles that Open fills, and the destructor closes them. Server
// handlers park in WaitReleased until TearDown sets released_, so an answer a test holds back is
// let go before the fixture is destroyed.
class WinInetTest : public qor::test::DeviceTest {
 protected:
  // gtest calls TearDown before the destructor, so parked handlers are woken while server_ still
  // exists.
  void TearDown() override {
    {
      std::lock_guard<std::mutex> guard(lock_);
      released_ = true;
    }
    // The wait's predicate rechecks released_, so a handler that only starts waiting after this
    // notify returns at once instead of sleeping.
    changed_.notify_all();
  }

  void WaitReleased() {
    std::unique_lock<std::mutex> guard(lock_);
    // Returns once released_ is set, or after 30 seconds at most. The predicate also covers
    // spurious wakeups.
    changed_.wait_for(guard, std::chrono::seconds(30), [this] { return released_; });
  }

  // Opens session, connection and request for `path` on 127.0.0.1:port.
  bool Open(int port, const char16_t* path, const char16_t* method = u"GET") {
    // Each handle is stored in its member before it is checked, so a failure part-way leaves the
    // earlier handles for the destructor to close.
    session_ = InternetOpenW(u"TestAgent", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    if (!session_) return false;
    connect_ = InternetConnectW(session_, u"127.0.0.1", static_cast<INTERNET_PORT>(port), nullptr, nullptr,
                                INTERNET_SERVICE_HTTP, 0, 1);
    if (!connect_) return false;
    request_ = HttpOpenRequestW(connect_, method, path, u"HTTP/1.0", nullptr, nullptr, 0, 1);
    return request_ != nullptr;
  }
  // Closes the request, then the connection, then the session, the reverse of the order they were
  // opened. Members a test has already closed and set to null are skipped.
  ~WinInetTest() override {
    for (HINTERNET h : {request_, connect_, session_})
      if (h) InternetCloseHandle(h);
  }

  // Stops at the first call that fails or reports 0 bytes. A failure part-way returns what arrived
  // so far, so the string alone cannot tell a failure from the end.
  std::string ReadAll() {
    std::string body;
    char buffer[4096];
    DWORD got = 0;
    while (InternetReadFile(request_, buffer, sizeof(buffer), &got) && got) body.append(buffer, got);
    return body;
  }

  std::u16string Query(DWORD level) {
    WCHAR text[256] = {};
    DWORD size = sizeof(text);
    if (!HttpQueryInfoW(request_, level, text, &size, nullptr)) return u"<none>";
    return text;
  }

  // A test that closes one of these itself must set it to null, or the destructor closes it a
  // second time.
  HINTERNET session_ = nullptr, connect_ = nullptr, request_ = nullptr;
  // Held answers are let go in TearDown, before the server (destroyed with the fixture) stops.
  std::unique_ptr<qor::test::TestHttpServer> server_ = std::make_unique<qor::test::TestHttpServer>();
  // These three let TearDown release server handlers that are waiting in WaitReleased.
  std::mutex lock_;
  std::condition_variable changed_;
  bool released_ = false;
};

// /old answers with a redirect to /new. One send follows it, and every later query and read sees
// only the second answer.
TEST_F(WinInetTest, RedirectsAreFollowedAndTheLastAnswersHeadersAreReported) {
  qor::test::TestHttpServer& server = *server_;
  server.Routes().Get("/old", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/new"); });
  server.Routes().Get("/new", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("moved here", "text/x-moved");
  });
  ASSERT_TRUE(server.Start());
  ASSERT_TRUE(Open(server.Port(), u"/old"));
  ASSERT_TRUE(HttpSendRequestW(request_, nullptr, 0, nullptr, 0));
  EXPECT_EQ(Query(HTTP_QUERY_CONTENT_TYPE), u"text/x-moved");
  // "moved here" is 10 bytes, so the length is the final answer's and not the redirect's.
  EXPECT_EQ(Query(HTTP_QUERY_CONTENT_LENGTH), u"10");
  DWORD status = 0, size = sizeof(status);
  ASSERT_TRUE(HttpQueryInfoW(request_, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr));
  EXPECT_EQ(status, 200u);
  EXPECT_EQ(ReadAll(), "moved here");
  // The second request seen is the one that followed the redirect, and it still carries the agent
  // given to InternetOpenW.
  ASSERT_EQ(server.Seen().size(), 2u);
  EXPECT_EQ(server.Seen()[1].Header("User-Agent"), "TestAgent");
}

// For each target, a raw server answers 302 with that Location. The send fails with
// ERROR_INTERNET_INVALID_URL instead of following it.
TEST_F(WinInetTest, RedirectsToOtherSchemesAreNotFollowed) {
  for (const char* target : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/x"}) {
    SCOPED_TRACE(target);
    qor::test::RawHttpServer raw(std::string("HTTP/1.0 302 Found\r\nLocation: ") + target + "\r\n\r\n");
    ASSERT_TRUE(raw.Start());
    ASSERT_TRUE(Open(raw.Port(), u"/away"));
    EXPECT_FALSE(HttpSendRequestW(request_, nullptr, 0, nullptr, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_INVALID_URL));
    // The handles are closed and set to null on each turn, so the next Open starts fresh and the
    // destructor does not close them again.
    for (HINTERNET* h : {&request_, &connect_, &session_}) {
      InternetCloseHandle(*h);
      *h = nullptr;
    }
  }
}

// Only a move from https to http counts as leaving TLS. Scheme case and leading spaces in the
// location do not matter, and relative or scheme-relative locations keep the current scheme.
TEST(RedirectPolicy, HttpsNeverLeadsToHttp) {
  struct Case {
    const char* current;
    const char* location;
    bool leaves;
  } cases[] = {
      {"https://a.example/x", "http://b.example/y", true},
      {"HTTPS://a.example/x", "  HTTP://b.example/y", true},
      {"https://a.example/x", "https://b.example/y", false},
      {"https://a.example/x", "/relative", false},
      {"https://a.example/x", "//b.example/same-scheme", false},
      {"http://a.example/x", "http://b.example/y", false},
      {"http://a.example/x", "https://b.example/y", false},
  };
  // Streaming both URLs names the failing case.
  for (const Case& c : cases)
    EXPECT_EQ(qor::net::RedirectLeavesTls(c.current, c.location), c.leaves) << c.current << " -> " << c.location;
}

TEST_F(WinInetTest, CompressedBodiesArriveAsSentAndMissingHeadersAreReportedMissing) {
  // The length is given explicitly because the bytes contain zeros, which would end a C-string
  // constructor early.
  const std::string gzipBytes("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x01\x00\x00\xff\xff", 15);
  qor::test::RawHttpServer raw("HTTP/1.0 200 OK\r\nContent-Encoding: gzip\r\n\r\n" + gzipBytes);
  ASSERT_TRUE(raw.Start());
  ASSERT_TRUE(Open(raw.Port(), u"/z"));
  ASSERT_TRUE(HttpSendRequestW(request_, nullptr, 0, nullptr, 0));
  // The answer has no Content-Length, so the query fails. The error check on the next line relies
  // on Query leaving GetLastError set.
  EXPECT_EQ(Query(HTTP_QUERY_CONTENT_LENGTH), u"<none>");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HTTP_HEADER_NOT_FOUND));
  EXPECT_EQ(ReadAll(), gzipBytes);
  ASSERT_EQ(raw.Requests().size(), 1u);
  // The request did not ask for compression, and the body arrives exactly as sent, without being
  // unpacked.
  EXPECT_EQ(raw.Requests()[0].find("Accept-Encoding"), std::string::npos);
}

// A body larger than what is held back for a slow reader, read in pieces of very different sizes
// (some go straight into the caller's buffer, some come from what was held): every byte arrives
// once and in place.
TEST_F(WinInetTest, ALargeBodyReadInPiecesOfAnySizeArrivesWhole) {
  // 3 * 1048576 + 17 = 3145745 bytes.
  std::string body(3 * 1024 * 1024 + 17, '\0');
  // Each byte depends on its position, so a piece that is lost, repeated or misplaced changes the
  // content.
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>((i * 7919) ^ (i >> 11));
  server_->Routes().Get("/big", [&body](const httplib::Request&, httplib::Response& res) {
    res.set_content(body, "application/octet-stream");
  });
  ASSERT_TRUE(server_->Start());
  ASSERT_TRUE(Open(server_->Port(), u"/big"));
  ASSERT_TRUE(HttpSendRequestW(request_, nullptr, 0, nullptr, 0));
  // The sizes repeat every 7 turns, and turn 7 asks for 1 byte again. The buffer is as large as
  // the biggest size.
  const DWORD sizes[] = {1, 4096, 700000, 7, 65536, 300000, 4095};
  std::vector<char> buffer(700000);
  std::string read;
  DWORD got = 0;
  // The loop ends on a failure or on 0 bytes. The size check after it tells a short read from the
  // end.
  for (size_t turn = 0; InternetReadFile(request_, buffer.data(), sizes[turn % std::size(sizes)], &got) && got; ++turn) {
    ASSERT_LE(got, sizes[turn % std::size(sizes)]);
    read.append(buffer.data(), got);
  }
  ASSERT_EQ(read.size(), body.size());
  // EXPECT_EQ would print both multi-megabyte strings on a mismatch; this prints only the
  // expression.
  EXPECT_TRUE(read == body);
}

// Reads in place mixed with reads into a buffer (a small buffer leaves bytes held for the next
// read): every byte is handed over once and in order, and the end reads as 0 bytes.
TEST_F(WinInetTest, ReadsInPlaceAndIntoABufferTogetherDeliverEveryByteOnce) {
  // 2 * 1048576 + 5 = 2097157 bytes.
  std::string body(2 * 1024 * 1024 + 5, '\0');
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>((i * 131) ^ (i >> 9));
  server_->Routes().Get("/big", [&body](const httplib::Request&, httplib::Response& res) {
    res.set_content(body, "application/octet-stream");
  });
  ASSERT_TRUE(server_->Start());
  ASSERT_TRUE(Open(server_->Port(), u"/big"));
  ASSERT_TRUE(HttpSendRequestW(request_, nullptr, 0, nullptr, 0));
  std::string read;
  // take accepts every offered byte by appending it and returning true.
  auto take = [&read](const BYTE* bytes, DWORD size) {
    read.append(reinterpret_cast<const char*>(bytes), size);
    return true;
  };
  for (int turn = 0;; ++turn) {
    DWORD got = 0;
    const size_t before = read.size();
    // Turns 1, 4, 7 and so on read into a 1000-byte buffer. The other turns read in place, and
    // those may be handed bytes held back by an earlier short read.
    if (turn % 3 == 1) {
      char buffer[1000];
      ASSERT_TRUE(InternetReadFile(request_, buffer, sizeof(buffer), &got));
      read.append(buffer, got);
    } else {
      ASSERT_TRUE(qor::net::InternetReadFileInPlace(request_, take, &got));
      ASSERT_EQ(read.size() - before, got);  // what it says it handed over, no more, no less
    }
    // Both kinds of read report 0 bytes at the end.
    if (got == 0) break;
  }
  ASSERT_EQ(read.size(), body.size());
  EXPECT_TRUE(read == body);
}

// A reader that refuses bytes ends the transfer: that read and every later one fail.
TEST_F(WinInetTest, ARefusedReadInPlaceEndsTheTransfer) {
  // These hold back the second chunk until the first in-place read has taken "abc", so the two
  // reads see separate chunks.
  std::mutex lock;
  std::condition_variable changed;
  bool firstTaken = false;
  server_->Routes().Get("/two", [&](const httplib::Request&, httplib::Response& res) {
    // The declared length is 1000. Offset 0 writes "abc", offset 3 waits for firstTaken and then
    // writes "defg", and offset 7 parks until TearDown and returns false.
    res.set_content_provider(1000, "text/plain", [&](size_t offset, size_t, httplib::DataSink& sink) {
      if (offset == 0) return sink.write("abc", 3);
      if (offset == 3) {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait_for(guard, std::chrono::seconds(30), [&] { return firstTaken; });
        return sink.write("defg", 4);
      }
      WaitReleased();
      return false;
    });
  });
  ASSERT_TRUE(server_->Start());
  ASSERT_TRUE(Open(server_->Port(), u"/two"));
  ASSERT_TRUE(HttpSendRequestW(request_, nullptr, 0, nullptr, 0));
  std::string read;
  DWORD got = 0;
  ASSERT_TRUE(qor::net::InternetReadFileInPlace(request_, [&read](const BYTE* bytes, DWORD size) {
    read.append(reinterpret_cast<const char*>(bytes), size);
    return true;
  }, &got));
  EXPECT_EQ(read, "abc");
  {
    std::lock_guard<std::mutex> guard(lock);
    firstTaken = true;
  }
  changed.notify_all();
  std::string offered;
  // The callback is offered "defg" and refuses it. The read then fails with
  // ERROR_INTERNET_OPERATION_CANCELLED.
  EXPECT_FALSE(qor::net::InternetReadFileInPlace(request_, [&offered](const BYTE* bytes, DWORD size) {
    offered.append(reinterpret_cast<const char*>(bytes), size);
    return false;
  }, &got));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_OPERATION_CANCELLED));
  EXPECT_EQ(offered, "defg");
  char buffer[4096];
  // The server is still holding the connection open, yet a plain read also fails at once with 0
  // bytes.
  EXPECT_FALSE(InternetReadFile(request_, buffer, sizeof(buffer), &got));
  EXPECT_EQ(got, 0u);
}

// The server sends "abc" and then holds the answer open until TearDown. A second read blocks in
// another thread until this thread closes the request.
TEST_F(WinInetTest, ClosingTheRequestEndsAReadBlockedInAnotherThread) {
  qor::test::TestHttpServer& server = *server_;
  server.Routes().Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(1000, "text/plain", [this](size_t offset, size_t, httplib::DataSink& sink) {
      if (offset == 0) return sink.write("abc", 3);
      WaitReleased();
      return false;
    });
  });
  ASSERT_TRUE(server.Start());
  ASSERT_TRUE(Open(server.Port(), u"/slow"));
  ASSERT_TRUE(HttpSendRequestW(request_, nullptr, 0, nullptr, 0));
  char buffer[4096];
  DWORD got = 0;
  ASSERT_TRUE(InternetReadFile(request_, buffer, sizeof(buffer), &got));
  EXPECT_EQ(std::string(buffer, got), "abc");

  // It starts as TRUE, so a read that never returned cannot pass the check below.
  BOOL blockedRead = TRUE;
  DWORD error = 0;
  auto started = std::chrono::steady_clock::now();
  std::thread reader([&] {
    DWORD count = 0;
    blockedRead = InternetReadFile(request_, buffer, sizeof(buffer), &count);
    error = GetLastError();
  });
  // 200 ms gives the reader time to block inside InternetReadFile; it does not guarantee it.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(InternetCloseHandle(request_));
  // A copy is kept for the stale-handle check. The member is set to null so the destructor does
  // not close it again.
  HINTERNET closed = request_;
  request_ = nullptr;
  reader.join();
  EXPECT_FALSE(blockedRead);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_INTERNET_OPERATION_CANCELLED));
  // This is far below the handler's 30-second wait, so the read was ended by the close and not by
  // the server.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  // The closed handle is gone for good.
  EXPECT_FALSE(InternetReadFile(closed, buffer, sizeof(buffer), &got));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// The handler waits until TearDown before answering. A 300 ms receive timeout makes the send fail
// with ERROR_INTERNET_TIMEOUT in under 3 seconds.
TEST_F(WinInetTest, TheReceiveTimeOutEndsAWaitForAnAnswer) {
  qor::test::TestHttpServer& server = *server_;
  server.Routes().Get("/never", [this](const httplib::Request&, httplib::Response& res) {
    WaitReleased();
    res.set_content("late", "text/plain");
  });
  ASSERT_TRUE(server.Start());
  ASSERT_TRUE(Open(server.Port(), u"/never"));
  DWORD timeout = 300;
  ASSERT_TRUE(InternetSetOptionW(request_, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof(timeout)));
  DWORD read = 0, size = sizeof(read);
  ASSERT_TRUE(InternetQueryOptionW(request_, INTERNET_OPTION_RECEIVE_TIMEOUT, &read, &size));
  EXPECT_EQ(read, 300u);
  auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(HttpSendRequestW(request_, nullptr, 0, nullptr, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_TIMEOUT));
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
}

// Open succeeds on port 1 because nothing connects until the send.
TEST_F(WinInetTest, HandlesOfTheWrongKindAreRefused) {
  ASSERT_TRUE(Open(1, u"/"));
  DWORD got = 0;
  char buffer[16];
  // A session handle is passed where a request handle is needed.
  EXPECT_FALSE(InternetReadFile(session_, buffer, sizeof(buffer), &got));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_INCORRECT_HANDLE_TYPE));
  // A request handle is passed where a session handle is needed.
  EXPECT_EQ(InternetConnectW(request_, u"h", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0), nullptr);
  EXPECT_FALSE(HttpSendRequestW(connect_, nullptr, 0, nullptr, 0));
  // Nobody listens on port 1.
  EXPECT_FALSE(HttpSendRequestW(request_, nullptr, 0, nullptr, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INTERNET_CANNOT_CONNECT));
}

}  // namespace
