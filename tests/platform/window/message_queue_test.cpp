// Message queues of threads in one process: posting, peeking, quitting, sending between threads.
#include "temp_device.h"
#include "test_window.h"

#include <win/kernel.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using qor::test::PumpUntil;
using qor::test::TestWindow;
using Clock = std::chrono::steady_clock;

class MessageQueue : public qor::test::DeviceTest {};

// A window that lives on a thread of its own, running a message loop until it is destroyed.
class WindowThread {
 public:
  explicit WindowThread(TestWindow::Handler handler) {
    std::promise<HWND> created;
    auto ready = created.get_future();
    thread_ = std::thread([this, &created, handler] {
      TestWindow window(u"Threaded", [handler](HWND h, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_DESTROY) PostQuitMessage(0);
        return handler ? handler(h, m, w, l) : std::nullopt;
      });
      threadId_ = static_cast<DWORD>(gettid());
      created.set_value(window.hwnd());
      MSG msg;
      while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
    });
    hwnd_ = ready.get();
  }
  ~WindowThread() {
    PostMessageW(hwnd_, WM_CLOSE, 0, 0);
    thread_.join();
  }
  HWND hwnd() const { return hwnd_; }
  DWORD threadId() const { return threadId_; }

 private:
  std::thread thread_;
  HWND hwnd_ = nullptr;
  DWORD threadId_ = 0;
};

TEST_F(MessageQueue, PostedMessagesKeepOrderAndQuitComesAfterThem) {
  std::vector<WPARAM> got;
  TestWindow window(u"Poster", [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_USER) got.push_back(w);
    return std::nullopt;
  });
  for (WPARAM i = 1; i <= 3; ++i) ASSERT_TRUE(PostMessageW(window.hwnd(), WM_USER, i, 0));
  PostQuitMessage(7);
  ASSERT_TRUE(PostThreadMessageW(static_cast<DWORD>(gettid()), WM_USER + 1, 4, 0));
  MSG msg;
  int threadMessages = 0;
  while (GetMessageW(&msg, nullptr, 0, 0)) {
    if (!msg.hwnd && msg.message == WM_USER + 1) ++threadMessages;
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 7u);
  EXPECT_EQ(got, (std::vector<WPARAM>{1, 2, 3}));
  EXPECT_EQ(threadMessages, 1);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << "quit is taken once";
}

// A queue holds 10,000 posted messages its thread has not taken, as on the device: the next post
// fails at once with ERROR_NOT_ENOUGH_QUOTA (for the window and for the thread alike), and posting
// works again once the thread takes one.
TEST_F(MessageQueue, AQueueHoldsTenThousandPostedMessages) {
  size_t handled = 0;
  TestWindow window(u"Full", [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_USER) ++handled;
    return std::nullopt;
  });
  for (int i = 0; i < 10000; ++i) ASSERT_TRUE(PostMessageW(window.hwnd(), WM_USER, i, 0)) << i;
  SetLastError(0);
  EXPECT_FALSE(PostMessageW(window.hwnd(), WM_USER, 10000, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
  SetLastError(0);
  EXPECT_FALSE(PostThreadMessageW(GetCurrentThreadId(), WM_USER, 10000, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_TRUE(PostMessageW(window.hwnd(), WM_USER, 10001, 0));
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_EQ(handled, 10000u);
}

TEST_F(MessageQueue, PeekHonoursRemoveFlagAndFilters) {
  TestWindow a(u"PeekA"), b(u"PeekB");
  PostMessageW(a.hwnd(), WM_USER + 1, 1, 0);
  PostMessageW(b.hwnd(), WM_USER + 2, 2, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
  ASSERT_TRUE(PeekMessageW(&msg, b.hwnd(), 0, 0, PM_REMOVE)) << "filter by window";
  EXPECT_EQ(msg.wParam, 2u);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, WM_USER + 2, WM_USER + 5, PM_REMOVE)) << "filter by range";
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER, WM_USER + 1, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, a.hwnd());
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, SendToAnotherThreadRunsThereAndWaits) {
  std::atomic<DWORD> handledOn{0};
  std::atomic<BOOL> inSend{FALSE};
  WindowThread other([&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m != WM_USER) return std::nullopt;
    handledOn = static_cast<DWORD>(gettid());
    inSend = InSendMessage();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return static_cast<LRESULT>(w * 3);
  });
  EXPECT_EQ(SendMessageW(other.hwnd(), WM_USER, 14, 0), 42);
  EXPECT_EQ(handledOn.load(), other.threadId());
  EXPECT_TRUE(inSend.load());
  EXPECT_EQ(GetWindowThreadProcessId(other.hwnd(), nullptr), other.threadId());

  TestWindow mine(u"Mine", [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_USER) return InSendMessage();
    return std::nullopt;
  });
  EXPECT_EQ(SendMessageW(mine.hwnd(), WM_USER, 0, 0), FALSE) << "a call on the same thread is not a send";
}

TEST_F(MessageQueue, ThreadsSendingToEachOtherDoNotDeadlock) {
  HWND mainWindow = nullptr;
  std::atomic<int> otherGood{0};
  std::atomic<bool> otherDone{false};
  WindowThread other([&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    // Answers a request by asking the main thread first, while the main thread waits on it.
    if (m == WM_USER) return SendMessageW(mainWindow, WM_USER + 1, w, 0) + 1;
    if (m == WM_USER + 1) return static_cast<LRESULT>(w + 100);
    if (m == WM_USER + 2) {
      for (WPARAM i = 0; i < 200; ++i)
        if (SendMessageW(mainWindow, WM_USER + 1, i, 0) == static_cast<LRESULT>(i * 2)) ++otherGood;
      otherDone = true;
      return 0;
    }
    return std::nullopt;
  });
  TestWindow mine(u"Main", [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_USER + 1) return static_cast<LRESULT>(w * 2);
    return std::nullopt;
  });
  mainWindow = mine.hwnd();
  EXPECT_EQ(SendMessageW(other.hwnd(), WM_USER, 5, 0), 11);

  // Both threads send to each other at the same time, many times over.
  PostMessageW(other.hwnd(), WM_USER + 2, 0, 0);
  int mineGood = 0;
  for (WPARAM i = 0; i < 200; ++i)
    if (SendMessageW(other.hwnd(), WM_USER + 1, i, 0) == static_cast<LRESULT>(i + 100)) ++mineGood;
  EXPECT_EQ(mineGood, 200);
  EXPECT_TRUE(PumpUntil([&] { return otherDone.load(); }));
  EXPECT_EQ(otherGood.load(), 200);
}

TEST_F(MessageQueue, SendTimeoutAndEarlyReply) {
  std::promise<void> release;
  auto released = release.get_future().share();
  WindowThread slow([released](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (m == WM_USER) {
      released.wait();
      return 1;
    }
    if (m == WM_USER + 1) {
      ReplyMessage(9);  // the sender goes on; this thread keeps working
      std::this_thread::sleep_for(std::chrono::milliseconds(800));
      return 10;
    }
    return std::nullopt;
  });
  DWORD_PTR result = 123;
  auto start = Clock::now();
  EXPECT_EQ(SendMessageTimeoutW(slow.hwnd(), WM_USER, 0, 0, SMTO_NORMAL, 100, &result), 0);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
  release.set_value();

  start = Clock::now();
  EXPECT_EQ(SendMessageW(slow.hwnd(), WM_USER + 1, 0, 0), 9);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500)) << "answered before the handler ended";

  EXPECT_EQ(SendMessageTimeoutW(slow.hwnd(), WM_USER + 2, 0, 0, SMTO_NORMAL, 5000, &result), 1);
}

TEST_F(MessageQueue, SendToWindowOfEndedThreadReturnsZero) {
  HWND orphan = nullptr;
  std::thread([&] {
    static TestWindow* leaked = nullptr;
    leaked = new TestWindow(u"Orphan", [](HWND, UINT, WPARAM, LPARAM) -> std::optional<LRESULT> { return 5; });
    orphan = leaked->hwnd();
  }).join();
  ASSERT_NE(orphan, nullptr);
  EXPECT_FALSE(IsWindow(orphan)) << "a thread's windows end with it";
  EXPECT_EQ(SendMessageW(orphan, WM_USER, 0, 0), 0);
}

TEST_F(MessageQueue, PostThreadMessageReachesAnotherThread) {
  std::promise<DWORD> started;
  std::atomic<WPARAM> got{0};
  std::thread worker([&] {
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes the queue
    started.set_value(static_cast<DWORD>(gettid()));
    while (GetMessageW(&msg, nullptr, 0, 0))
      if (msg.message == WM_USER) got = msg.wParam;
  });
  DWORD id = started.get_future().get();
  EXPECT_TRUE(PostThreadMessageW(id, WM_USER, 33, 0));
  EXPECT_TRUE(PostThreadMessageW(id, WM_QUIT, 0, 0));
  worker.join();
  EXPECT_EQ(got.load(), 33u);
  EXPECT_FALSE(PostThreadMessageW(id, WM_USER, 1, 0)) << "the thread has ended";
}

// Takes the next posted message of this thread, waiting for it in MsgWaitForMultipleObjects with
// a limit of ten seconds. False when the wait ran to its limit: a post from another thread ends
// the wait at once, and a wait that the post did not wake ends only at the limit.
bool TakePostedWithoutWaitingOut(MSG& msg) {
  const auto start = Clock::now();
  while (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (MsgWaitForMultipleObjects(0, nullptr, FALSE, 10000, QS_POSTMESSAGE) == WAIT_TIMEOUT) return false;
  }
  return Clock::now() - start < std::chrono::seconds(8);
}

TEST_F(MessageQueue, EveryPostWakesAWaitingThreadWhileOthersPostAtOnce) {
  // A ping-pong of posts between two threads, each waiting for the other's, while two more
  // threads post bursts to the same worker: each wait must end for the post that came after
  // the waiter last looked, however many posts came before it.
  constexpr int kRounds = 5000;
  constexpr int kBurstPosts = 20000;
  const DWORD mainId = static_cast<DWORD>(gettid());
  MSG msg;
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // makes this thread's queue
  std::promise<DWORD> started;
  std::atomic<int> burstsTaken{0};
  std::atomic<bool> workerStalled{false};
  std::thread worker([&] {
    MSG got;
    PeekMessageW(&got, nullptr, 0, 0, PM_NOREMOVE);
    started.set_value(static_cast<DWORD>(gettid()));
    for (;;) {
      if (!TakePostedWithoutWaitingOut(got)) {
        workerStalled = true;
        return;
      }
      if (got.message == WM_QUIT) return;
      if (got.message == WM_USER) PostThreadMessageW(mainId, WM_USER + 1, got.wParam, 0);
      if (got.message == WM_USER + 2) ++burstsTaken;
    }
  });
  const DWORD workerId = started.get_future().get();
  std::vector<std::thread> posters;
  for (int p = 0; p < 2; ++p)
    posters.emplace_back([&] {
      for (int i = 0; i < kBurstPosts; ++i)
        while (!PostThreadMessageW(workerId, WM_USER + 2, 0, 0) && !workerStalled) std::this_thread::yield();  // full
    });

  int answered = 0;
  for (int round = 0; round < kRounds; ++round) {
    while (!PostThreadMessageW(workerId, WM_USER, static_cast<WPARAM>(round), 0)) std::this_thread::yield();
    if (!TakePostedWithoutWaitingOut(msg)) {
      ADD_FAILURE() << "no answer to round " << round << ": a wake-up was lost";
      break;
    }
    if (msg.message == WM_USER + 1 && msg.wParam == static_cast<WPARAM>(round)) ++answered;
  }
  for (auto& poster : posters) poster.join();
  PostThreadMessageW(workerId, WM_QUIT, 0, 0);
  worker.join();
  EXPECT_EQ(answered, kRounds);
  EXPECT_FALSE(workerStalled.load()) << "the worker waited out a post";
  EXPECT_EQ(burstsTaken.load(), 2 * kBurstPosts);
}

TEST_F(MessageQueue, RegisteredMessagesShareIdsByNameIgnoringCase) {
  UINT a = RegisterWindowMessageW(u"Qor_Test_Message");
  UINT b = RegisterWindowMessageW(u"QOR_TEST_MESSAGE");
  UINT c = RegisterWindowMessageW(u"Another");
  EXPECT_GE(a, 0xC000u);
  EXPECT_LE(a, 0xFFFFu);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(RegisterWindowMessageW(u""), 0u);
  EXPECT_EQ(RegisterWindowMessageW(nullptr), 0u);
}

}  // namespace
