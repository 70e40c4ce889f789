// Other processes of the device that take more than their share of a process's listener: a flood
// of connections, frames announced large and stopped halfway, and a program that posts and ends
// before its peer has read. Each costs the misbehaving process alone; everyone else is served,
// a post taken is delivered, and one that cannot be is refused when it is made.
#include "child_process.h"
#include "serving_child.h"
#include "temp_device.h"
#include "test_window.h"
#include "test_paths.h"
#include "wait_until.h"
#include "window_test_protocol.h"

#include <win/device_sockets.h>
#include <win/kernel.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace qor::test::protocol;
using qor::test::ChildProcess;
using Clock = std::chrono::steady_clock;

long ResidentKib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

class PeerLimits : public qor::test::DeviceTest {
 protected:
  std::string SocketOf(pid_t pid) const { return qor::device::ProcessSocketPath(device_.Root(), pid).string(); }

  // A process holding `count` connections to `pid` (see window_test_child hold); waits until it
  // has opened them all.
  std::unique_ptr<ChildProcess> Hold(pid_t pid, int count, uint32_t announce = 0, size_t send = 0) {
    auto holder = std::make_unique<ChildProcess>(
        qor::test::BuildOutput("window_test_child").string(),
        std::vector<std::string>{"hold", SocketOf(pid), std::to_string(count), std::to_string(announce),
                                 std::to_string(send)});
    EXPECT_EQ(holder->ReadLine(30000), "opened " + std::to_string(count));
    return holder;
  }

  // Reads the holder's "closed K" lines until K reaches `atLeast`; the last K seen.
  static int ClosedAtLeast(ChildProcess& holder, int atLeast) {
    int closed = 0;
    while (closed < atLeast) {
      const std::string line = holder.ReadLine();
      if (line.rfind("closed ", 0) != 0) break;
      closed = std::stoi(line.substr(7));
    }
    return closed;
  }

  // How many kCount posts the window has counted (-1: out of order), once it has counted
  // `expected` or the time is up.
  static LRESULT CountedOnce(HWND remote, LRESULT expected) {
    LRESULT counted = 0;
    qor::test::WaitUntil([&] { return (counted = SendMessageW(remote, kCounted, 0, 0)) < 0 || counted >= expected; });
    return counted;
  }
};

TEST_F(PeerLimits, AProcessFloodingConnectionsLosesOnlyItsOwn) {
  std::unique_ptr<ChildProcess> child;
  HWND remote = qor::test::StartServingChild(child, "Flooded");
  ASSERT_NE(remote, nullptr);

  // One process with 300 connections keeps 32 of them; the receiver closes the other 268.
  auto flooder = Hold(child->Pid(), 300);
  EXPECT_EQ(ClosedAtLeast(*flooder, 268), 268);
  EXPECT_EQ(SendMessageW(remote, kDouble, 21, 0), 42) << "error " << GetLastError();
  EXPECT_TRUE(PostMessageW(remote, kCount, 1, 0)) << "error " << GetLastError();

  // Seventeen processes holding 32 each take more places than the receiver keeps (512): a
  // newcomer with fewer takes the place of one of theirs.
  flooder.reset();
  std::vector<std::unique_ptr<ChildProcess>> flooders;
  for (int i = 0; i < 17; ++i) flooders.push_back(Hold(child->Pid(), 32));
  // A fresh sending thread makes a fresh connection, as a program started now would.
  LRESULT fromAnotherThread = 0;
  std::thread([&] { fromAnotherThread = SendMessageW(remote, kDouble, 4, 0); }).join();
  EXPECT_EQ(fromAnotherThread, 8);
  EXPECT_EQ(SendMessageW(remote, kDouble, 5, 0), 10);
  EXPECT_TRUE(PostMessageW(remote, kCount, 2, 0));
  EXPECT_EQ(CountedOnce(remote, 2), 2);
}

// The receiver's resident memory is what a person pays for frames stopped halfway. Under
// AddressSanitizer freed blocks wait in a quarantine (256 MiB by default) before the memory goes
// back, so the receiver started here frees at once, as the product's allocator does.
void StartReceiverFreeingAtOnce(std::unique_ptr<ChildProcess>& child, HWND& remote) {
#if defined(__SANITIZE_ADDRESS__)
  const char* given = std::getenv("ASAN_OPTIONS");
  const std::string kept = given ? given : "";
  const std::string freeingAtOnce = (kept.empty() ? std::string() : kept + ":") + "quarantine_size_mb=0";
  setenv("ASAN_OPTIONS", freeingAtOnce.c_str(), 1);
  remote = qor::test::StartServingChild(child, "Stalled");
  if (given) {
    setenv("ASAN_OPTIONS", kept.c_str(), 1);
  } else {
    unsetenv("ASAN_OPTIONS");
  }
#else
  remote = qor::test::StartServingChild(child, "Stalled");
#endif
}

TEST_F(PeerLimits, FramesStoppedHalfwayHoldABoundedShare) {
  std::unique_ptr<ChildProcess> child;
  HWND remote = nullptr;
  StartReceiverFreeingAtOnce(child, remote);
  ASSERT_NE(remote, nullptr);
  ASSERT_EQ(SendMessageW(remote, kDouble, 1, 0), 2);
  const long before = ResidentKib(child->Pid());

  // Three processes, each with four WM_COPYDATA of 32 MiB announced and 30 MiB of each sent.
  // A peer holds one frame's worth at most and the receiver two: the frames stalled longest go,
  // with their connections.
  std::vector<std::unique_ptr<ChildProcess>> stalled;
  for (int i = 0; i < 3; ++i) stalled.push_back(Hold(child->Pid(), 4, 32u << 20, 30u << 20));
  EXPECT_EQ(ClosedAtLeast(*stalled[0], 4), 4) << "the first peer's frames, stalled longest";
  EXPECT_EQ(ClosedAtLeast(*stalled[1], 3), 3);
  EXPECT_EQ(ClosedAtLeast(*stalled[2], 3), 3);
  const long grown = ResidentKib(child->Pid()) - before;
  RecordProperty("grown_kib", static_cast<int>(grown));
  EXPECT_LT(grown, 96 * 1024) << "kiB held for 12 frames stopped halfway";

  // A sender that keeps sending is served: 12 MiB (larger than the memory file takes) arrive
  // whole.
  std::vector<unsigned char> bytes(12u << 20);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + i / 997);
  COPYDATASTRUCT cds{kPlain, static_cast<DWORD>(bytes.size()), bytes.data()};
  EXPECT_EQ(static_cast<uint32_t>(SendMessageW(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds))),
            Fnv1a(bytes.data(), bytes.size()));
  EXPECT_EQ(SendMessageW(remote, kDouble, 3, 0), 6);
}

// A program posts 2,000 and ends at once, to a receiver that reads slowly (each post takes it
// 2 ms) or is stopped until the program has ended. Every post the program was told was taken
// arrives, in order, however the program ended: returning from main, _exit, or ExitProcess (which
// skips what runs at exit).
TEST_F(PeerLimits, PostsTakenBeforeTheSenderEndsAllArrive) {
  struct Case {
    const char* receiver;
    bool stopped;
    const char* end;
  };
  const Case cases[] = {
      {"serve", true, "return"},       {"serve", true, "_exit"},         {"serve", true, "ExitProcess"},
      {"serve-slow", false, "return"}, {"serve-slow", false, "_exit"}, {"serve-slow", false, "ExitProcess"},
  };
  const std::string program = qor::test::BuildOutput("window_test_child").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.receiver) + (c.stopped ? " stopped" : "") + ", the poster ends by " + c.end);
    std::unique_ptr<ChildProcess> child;
    HWND remote = qor::test::StartServingChild(child, "Late", c.receiver);
    ASSERT_NE(remote, nullptr);
    if (c.stopped) {
      ASSERT_TRUE(child->Stop());
    }
    ChildProcess poster(program, {"post", std::to_string(HandleToULong(remote)), "2000", c.end});
    EXPECT_EQ(poster.ReadLine(), "posted 2000 error 0");
    EXPECT_EQ(poster.Wait(20000), 0) << "the poster waited for its peer";
    if (c.stopped) {
      ASSERT_EQ(kill(child->Pid(), SIGCONT), 0);
    }
    EXPECT_EQ(CountedOnce(remote, 2000), 2000) << "-1: out of order";
  }
}

// A burst to a receiver that stays stopped is taken while it fits in what waits for that
// receiver (1 MiB: 13,056 posts, at least 10,000), then refused at once with a quota
// error, never taken and lost: every post the program was told was taken arrives.
TEST_F(PeerLimits, ABurstToAStoppedReceiverIsTakenOrRefusedAtOnce) {
  std::unique_ptr<ChildProcess> child;
  HWND remote = qor::test::StartServingChild(child, "Burst");
  ASSERT_NE(remote, nullptr);
  ASSERT_TRUE(child->Stop());
  ChildProcess poster(qor::test::BuildOutput("window_test_child").string(),
                      {"post", std::to_string(HandleToULong(remote)), "20000", "_exit"});
  const std::string said = poster.ReadLine(60000);
  int taken = 0;
  unsigned error = 0;
  ASSERT_EQ(std::sscanf(said.c_str(), "posted %d error %u", &taken, &error), 2) << said;
  EXPECT_GE(taken, 10000);
  EXPECT_LT(taken, 20000);
  EXPECT_EQ(error, static_cast<unsigned>(ERROR_NOT_ENOUGH_QUOTA));
  EXPECT_EQ(poster.Wait(20000), 0);
  ASSERT_EQ(kill(child->Pid(), SIGCONT), 0);
  EXPECT_EQ(CountedOnce(remote, taken), taken) << "-1: out of order";
}

// A receiver whose thread is busy (here waiting for this process to answer it) takes posts into
// its queue until that holds 10,000; the rest wait where the sender put them, and every post
// taken reaches the thread, in order, once it is free again.
TEST_F(PeerLimits, PostsPastAFullQueueWaitForItAndArrive) {
  std::unique_ptr<ChildProcess> child;
  HWND remote = qor::test::StartServingChild(child, "Busy");
  ASSERT_NE(remote, nullptr);
  bool asked = false;
  qor::test::TestWindow mine(u"PeerLimitsAsked", [&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message != kAnswerBack) return std::nullopt;
    asked = true;
    return static_cast<LRESULT>(wParam + 1);
  });
  // Its thread sends to this thread's window, which answers only when this thread next runs
  // its messages.
  ASSERT_TRUE(PostMessageW(remote, kAskBack, reinterpret_cast<WPARAM>(mine.hwnd()), 1));
  constexpr int kPosts = 12000;
  for (int i = 1; i <= kPosts; ++i) ASSERT_TRUE(PostMessageW(remote, kCount, static_cast<WPARAM>(i), 0)) << i;
  EXPECT_TRUE(qor::test::PumpUntil([&] { return asked; }));
  EXPECT_EQ(CountedOnce(remote, kPosts), kPosts) << "-1: out of order";
}

// A stopped receiver accepts no connection: once the queue of connections waiting for it is
// full, a program that has not posted to it yet is refused at once with a quota error.
TEST_F(PeerLimits, APostToAStoppedReceiverWithNoRoomForAConnectionIsRefusedAtOnce) {
  std::unique_ptr<ChildProcess> child;
  HWND remote = qor::test::StartServingChild(child, "Crowded");
  ASSERT_NE(remote, nullptr);
  ASSERT_TRUE(child->Stop());
  std::vector<int> waiting;
  for (;;) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, SocketOf(child->Pid()).c_str(), sizeof address.sun_path - 1);
    const int result = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    if (result != 0) {
      const int error = errno;
      close(fd);
      ASSERT_EQ(error, EAGAIN) << "the queue of new connections is full";
      break;
    }
    waiting.push_back(fd);
  }
  ChildProcess poster(qor::test::BuildOutput("window_test_child").string(),
                      {"post", std::to_string(HandleToULong(remote)), "1", "return"});
  EXPECT_EQ(poster.ReadLine(), "posted 0 error " + std::to_string(ERROR_NOT_ENOUGH_QUOTA));
  EXPECT_EQ(poster.Wait(5000), 0) << "the post waited";
  for (int fd : waiting) close(fd);
  ASSERT_EQ(kill(child->Pid(), SIGCONT), 0);
}

// A process whose short-lived children each connect once and end, leaving their connections
// open in it, takes every place (512) with connections that never sent anything. They give way
// to newcomers: another program's send is answered within a second, and the posts made during
// the flood that were taken all arrive.
TEST_F(PeerLimits, ConnectionsLeftByShortLivedChildrenGiveWayToNewcomers) {
  std::unique_ptr<ChildProcess> child;
  HWND remote = qor::test::StartServingChild(child, "Crowded");
  ASSERT_NE(remote, nullptr);
  const std::string program = qor::test::BuildOutput("window_test_child").string();
  std::vector<std::unique_ptr<ChildProcess>> flooders;
  LRESULT taken = 0;
  for (int i = 0; i < 2; ++i) {
    flooders.push_back(std::make_unique<ChildProcess>(program, std::vector<std::string>{"flood-children", SocketOf(child->Pid()), "512"}));
    // Posts from this process and from new ones, while the flood comes.
    for (int k = 0; k < 5; ++k) taken += PostMessageW(remote, kCount, static_cast<WPARAM>(taken + 1), 0) != FALSE;
    EXPECT_EQ(flooders.back()->ReadLine(60000), "opened 512");
  }
  for (int k = 0; k < 5; ++k) taken += PostMessageW(remote, kCount, static_cast<WPARAM>(taken + 1), 0) != FALSE;
  EXPECT_EQ(taken, 15) << "posts refused";

  const auto start = Clock::now();
  ChildProcess sender(program, {"send", std::to_string(HandleToULong(remote)), std::to_string(kDouble), "21", "0"});
  EXPECT_EQ(sender.ReadLine(1000), "result 42");
  RecordProperty("fresh_send_ms",
                 static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count()));
  // A new thread of this process (a new connection) too.
  LRESULT fromAnotherThread = 0;
  std::thread([&] { fromAnotherThread = SendMessageW(remote, kDouble, 4, 0); }).join();
  EXPECT_EQ(fromAnotherThread, 8);
  EXPECT_EQ(CountedOnce(remote, taken), taken) << "-1: out of order";
}

// One process's threads that send to another hold a connection each, 32 at most. With 32 of them
// waiting for a window that does not answer, a 33rd is told the receiver is busy (a quota
// error), not that the window is gone; the 32 still wait.
TEST_F(PeerLimits, SendersPastAProcesssShareAreToldItIsBusy) {
  std::unique_ptr<ChildProcess> child;
  HWND remote = qor::test::StartServingChild(child, "Hung");
  ASSERT_NE(remote, nullptr);
  ASSERT_EQ(SendMessageW(remote, kDouble, 1, 0), 2);
  struct Outcome {
    std::atomic<bool> done{false};
    BOOL answered = FALSE;
    DWORD error = 0;
  };
  std::vector<Outcome> outcomes(33);
  std::vector<std::thread> senders;
  auto send = [&](Outcome& outcome, UINT message) {
    DWORD_PTR ignored = 0;
    outcome.answered = SendMessageTimeoutW(remote, message, 1, 0, SMTO_NORMAL, 120000, &ignored);
    outcome.error = GetLastError();
    outcome.done = true;
  };
  // The first makes the window hang; 31 more queue behind it. They all end when the receiver
  // is ended, as the test ends.
  struct EndAll {
    ChildProcess& child;
    std::vector<std::thread>& senders;
    ~EndAll() {
      child.Kill();
      for (auto& t : senders) t.join();
    }
  } endAll{*child, senders};
  senders.emplace_back(send, std::ref(outcomes[0]), kHang);
  ASSERT_EQ(child->ReadLine(), "hung");
  for (size_t i = 1; i < 32; ++i) senders.emplace_back(send, std::ref(outcomes[i]), kDouble);
  auto finished = [&] {
    return std::count_if(outcomes.begin(), outcomes.end(), [](const Outcome& o) { return o.done.load(); });
  };
  senders.emplace_back(send, std::ref(outcomes[32]), kDouble);
  ASSERT_TRUE(qor::test::WaitUntil([&] { return finished() >= 1; }, std::chrono::seconds(30)));
  // Which of the 33 is turned away depends on which connection the receiver read last.
  for (const Outcome& o : outcomes) {
    if (!o.done) continue;
    EXPECT_FALSE(o.answered);
    EXPECT_EQ(o.error, static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));
  }
  EXPECT_EQ(finished(), 1) << "senders not waiting";
}

}  // namespace
