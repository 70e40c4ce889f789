// A connection that brought a send, which no epoll set will watch any more when the listener
// moves it to the route set of the thread the send is for (the kernel refused both the route set
// and the listener's own set). It is ended once its reader is done with it: the process goes
// on, the sender learns that the send was not taken, and the listener serves others as before.
#include "raw_peer.h"
#include "refused_epoll_watches.h"
#include "temp_device.h"
#include "wait_until.h"

#include <win/window.h>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

using qor::test::RawFrame;
using qor::test::RawReply;
using qor::test::ReadReply;
using qor::test::WriteAll;

constexpr UINT kDouble = WM_APP + 7;
constexpr UINT kNoted = WM_APP + 8;

std::atomic<int> g_doubled{0};
std::atomic<int> g_noted{0};

LRESULT CALLBACK CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kDouble) {
    ++g_doubled;
    return static_cast<LRESULT>(2 * wParam);
  }
  if (message == kNoted) {
    ++g_noted;
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A window on a thread of its own that waits for messages until the test ends.
class WaitingWindow {
 public:
  WaitingWindow() : thread_([this] { Run(); }) {}
  ~WaitingWindow() {
    PostThreadMessageW(threadId_.load(), WM_QUIT, 0, 0);
    thread_.join();
  }
  WaitingWindow(const WaitingWindow&) = delete;
  WaitingWindow& operator=(const WaitingWindow&) = delete;

  bool Started() { return qor::test::WaitUntil([&] { return hwnd_.load() != nullptr; }); }
  uint32_t Handle() const { return HandleToULong(hwnd_.load()); }

 private:
  void Run() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = CountingProc;
    wc.lpszClassName = u"Counting";
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowExW(0, u"Counting", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    threadId_ = GetCurrentThreadId();
    hwnd_ = hwnd;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
    DestroyWindow(hwnd);
  }

  std::atomic<HWND> hwnd_{nullptr};
  std::atomic<DWORD> threadId_{0};
  std::thread thread_;
};

class UnwatchedConnection : public qor::test::DeviceTest {
 protected:
  void TearDown() override { qor::test::RefuseSocketWatches(false); }

  // True when the other end closed the connection within the time.
  static bool Closed(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 5000) <= 0) return false;
    char c;
    return recv(fd, &c, 1, MSG_DONTWAIT) <= 0;
  }
};

TEST_F(UnwatchedConnection, EndsAfterItsReaderIsDoneAndTheSenderHearsTheSendWasNotTaken) {
  WaitingWindow window;
  ASSERT_TRUE(window.Started());
  const uint32_t target = window.Handle();
  // A connection the listener has taken and watches: a post on it has arrived.
  const int fd = qor::test::ConnectRaw(device_.Root(), getpid());
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(WriteAll(fd, RawFrame{2, 0, target, kNoted, 0, 0}.Bytes()));
  ASSERT_TRUE(qor::test::WaitUntil([] { return g_noted.load() == 1; }));

  // A send on it to the waiting thread: the listener moves the connection to that thread's
  // route set, and neither that set nor its own takes it.
  qor::test::RefuseSocketWatches(true);
  ASSERT_TRUE(WriteAll(fd, RawFrame{1, 41, target, kDouble, 5, 0}.Bytes()));
  const RawReply reply = ReadReply(fd);
  EXPECT_TRUE(reply.arrived);
  EXPECT_EQ(reply.request, 41u);
  EXPECT_EQ(reply.status, 2u) << "answered busy: the send was not taken";
  EXPECT_TRUE(Closed(fd));
  close(fd);
  EXPECT_GE(qor::test::RefusedSocketWatches(), 2) << "both epoll sets refused the connection";
  qor::test::RefuseSocketWatches(false);

  // The listener serves a new connection, whose send reaches the window.
  const int again = qor::test::ConnectRaw(device_.Root(), getpid());
  ASSERT_GE(again, 0);
  ASSERT_TRUE(WriteAll(again, RawFrame{1, 42, target, kDouble, 21, 0}.Bytes()));
  const RawReply answered = ReadReply(again);
  EXPECT_TRUE(answered.arrived && answered.request == 42u && answered.status == 0u && answered.result == 42);
  close(again);
  EXPECT_EQ(g_doubled.load(), 1) << "only the send on the new connection was handled";
}

}  // namespace
