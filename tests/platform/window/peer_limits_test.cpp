// Other processes of the device that take more than their share of a process's listener: a flood
// of connections, frames announced large and stopped halfway, and a program that posts and ends
// before its peer has read. Each costs the misbehaving process alone; everyone else is served,
// and a post taken is delivered or said to be lost.
#include "child_process.h"
#include "serving_child.h"
#include "temp_device.h"
#include "test_paths.h"
#include "wait_until.h"
#include "window_test_protocol.h"

#include <win/device_sockets.h>
#include <win/kernel.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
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

TEST_F(PeerLimits, PostsTakenBeforeTheSenderEndsAreDeliveredOrSaidLost) {
  std::unique_ptr<ChildProcess> child;
  HWND remote = qor::test::StartServingChild(child, "Late");
  ASSERT_NE(remote, nullptr);
  const std::string handle = std::to_string(HandleToULong(remote));
  const std::string program = qor::test::BuildOutput("window_test_child").string();

  // The receiver is stopped while a short program posts 2000 and ends; it runs again once the
  // program has posted. Every post it took arrives, in order.
  ASSERT_TRUE(child->Stop());
  {
    ChildProcess poster(program, {"post", handle, "2000"});
    EXPECT_EQ(poster.ReadLine(), "posted 2000");
    ASSERT_EQ(kill(child->Pid(), SIGCONT), 0);
    EXPECT_EQ(poster.Wait(20000), 0);
  }
  EXPECT_EQ(CountedOnce(remote, 2000), 2000) << "-1: out of order";

  // A receiver that stays stopped: the program still ends, soon, and says how many of the posts
  // it took were not delivered.
  ASSERT_TRUE(child->Stop());
  ChildProcess poster(program, {"post", handle, "2000"});
  EXPECT_EQ(poster.ReadLine(), "posted 2000");
  const std::string said = poster.ReadLine(20000);
  EXPECT_NE(said.find("posted messages for process " + std::to_string(child->Pid()) + " were not delivered"),
            std::string::npos)
      << said;
  EXPECT_EQ(poster.Wait(20000), 0);
}

}  // namespace
