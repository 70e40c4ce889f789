// Windows of two processes of one device: WM_COPYDATA with its bytes, sends in both directions
// at once, broadcasts, registered ids, and windows whose process was killed.
#include "child_process.h"
#include "raw_peer.h"
#include "serving_child.h"
#include "temp_device.h"
#include "test_paths.h"
#include "test_window.h"
#include "wait_until.h"
#include "window_test_protocol.h"

#include <win/controls.h>
#include <win/copy_data_room.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <chrono>
#include <set>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace qor::test::protocol;
using qor::test::ChildProcess;
using qor::test::PumpUntil;
using qor::test::TestWindow;
using Clock = std::chrono::steady_clock;

class CrossProcess : public qor::test::DeviceTest {
 protected:
  std::string Child() { return qor::test::BuildOutput("window_test_child").string(); }

  HWND Serve(std::unique_ptr<ChildProcess>& child, const std::string& className) {
    return qor::test::StartServingChild(child, className);
  }
};

TEST_F(CrossProcess, CopyDataCarriesItsBytesAndTheAnswerComesBack) {
  std::unique_ptr<ChildProcess> child;
  HWND remote = Serve(child, "Receiver");
  ASSERT_NE(remote, nullptr);
  EXPECT_TRUE(IsWindow(remote));
  EXPECT_EQ(FindWindowW(u"receiver", nullptr), remote) << "found from another process";
  DWORD pid = 0;
  GetWindowThreadProcessId(remote, &pid);
  EXPECT_EQ(pid, static_cast<DWORD>(child->Pid()));
  WCHAR title[16];
  EXPECT_EQ(GetWindowTextW(remote, title, 16), 5);
  EXPECT_EQ(std::u16string(title), u"child");

  // Large payloads one after another, of sizes that share memory kept from the one before (in
  // the sender's memory file and in the receiver): each arrives with its own bytes, none of the
  // last one's. 9 MiB is more than a memory file holds and takes the socket.
  for (size_t size : {size_t{0}, size_t{1}, size_t{16}, size_t{65536}, size_t{3} << 20, (size_t{1} << 20) + 5,
                      size_t{700000}, size_t{9} << 20, size_t{600000}, size_t{65536}}) {
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + size);
    COPYDATASTRUCT cds{kPlain, static_cast<DWORD>(size), size ? bytes.data() : nullptr};
    LRESULT answer = SendMessageW(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
    EXPECT_EQ(static_cast<uint32_t>(answer), Fnv1a(bytes.data(), size)) << size << " bytes";
  }
}

// A WM_COPYDATA built in room the window layer lends arrives with the bytes written there, each
// time it is built anew; while the room is held, other large messages to the same process never
// write into it. Room is lent only for a process this thread has sent to and for a message that
// travels by memory file.
TEST_F(CrossProcess, CopyDataBuiltInLentRoomArrivesAsWrittenAndOtherSendsLeaveItAlone) {
  std::unique_ptr<ChildProcess> child;
  HWND remote = Serve(child, "Receiver");
  ASSERT_NE(remote, nullptr);
  auto send = [remote](const unsigned char* bytes, size_t size) {
    COPYDATASTRUCT cds{kPlain, static_cast<DWORD>(size), const_cast<unsigned char*>(bytes)};
    return static_cast<uint32_t>(SendMessageW(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)));
  };
  qor::window::CopyDataRoom room;
  const size_t size = (size_t{1} << 20) + 5;
  EXPECT_TRUE(room.Take(remote, size).empty()) << "nothing sent to that process yet";
  const unsigned char hello[16] = {1, 2, 3};
  ASSERT_EQ(send(hello, sizeof hello), Fnv1a(hello, sizeof hello));
  EXPECT_TRUE(room.Take(remote, 16).empty()) << "a small message takes the socket";
  TestWindow mine(u"Mine");
  EXPECT_TRUE(room.Take(mine.hwnd(), size).empty()) << "a window of this process";

  for (unsigned char turn : {1, 2}) {
    const std::span<BYTE> built = room.Take(remote, size);
    ASSERT_GE(built.size(), size);
    for (size_t i = 0; i < size; ++i) built[i] = static_cast<BYTE>(i * 13 + turn);
    const uint32_t expected = Fnv1a(built.data(), size);
    // Other messages to the same process, one that would fit the same memory file and one that
    // would not, go while the room is held.
    for (size_t other : {size_t{700000}, size_t{3} << 20}) {
      std::vector<unsigned char> bytes(other, static_cast<unsigned char>(0xA0 + turn));
      EXPECT_EQ(send(bytes.data(), other), Fnv1a(bytes.data(), other)) << other << " bytes";
    }
    EXPECT_EQ(send(built.data(), size), expected) << "turn " << int(turn);
    // Sent again from the same room: still the same bytes.
    EXPECT_EQ(send(built.data(), size), expected) << "turn " << int(turn) << ", again";
  }
  room.Release();
}

TEST_F(CrossProcess, ReceiverCanSendBackWhileTheSenderWaits) {
  std::unique_ptr<ChildProcess> child;
  HWND remote = Serve(child, "Echo");
  ASSERT_NE(remote, nullptr);
  std::vector<unsigned char> received;
  TestWindow mine(u"Mine", [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (m != WM_COPYDATA) return std::nullopt;
    auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(l);
    if (cds->dwData != kReversedReply) return 0;
    auto* p = static_cast<const unsigned char*>(cds->lpData);
    received.assign(p, p + cds->cbData);
    return 1;
  });
  std::vector<unsigned char> bytes = {1, 2, 3, 4, 5};
  COPYDATASTRUCT cds{kEchoReversed, 5, bytes.data()};
  LRESULT answer = SendMessageW(remote, WM_COPYDATA, reinterpret_cast<WPARAM>(mine.hwnd()),
                                reinterpret_cast<LPARAM>(&cds));
  EXPECT_EQ(static_cast<uint32_t>(answer), Fnv1a(bytes.data(), bytes.size()));
  EXPECT_EQ(received, (std::vector<unsigned char>{5, 4, 3, 2, 1}));
  EXPECT_TRUE(SendMessageW(remote, kInSend, 0, 0)) << "the child knows the message was sent";
}

TEST_F(CrossProcess, LargePayloadsCrossBothWaysWhileALargeSendWaits) {
  std::unique_ptr<ChildProcess> child;
  HWND remote = Serve(child, "Echo");
  ASSERT_NE(remote, nullptr);
  auto pattern = [](size_t size, unsigned seed) {
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 13 + i / 977 + seed);
    return bytes;
  };
  const std::vector<unsigned char> outer = pattern(1u << 20, 1);
  const std::vector<unsigned char> nested = pattern(700000, 2);
  std::vector<unsigned char> reversed;
  LRESULT nestedAnswer = 0;
  TestWindow mine(u"Mine", [&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (m != WM_COPYDATA) return std::nullopt;
    auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(l);
    auto* p = static_cast<const unsigned char*>(cds->lpData);
    reversed.assign(p, p + cds->cbData);
    // Sent to the same process while the outer send still waits for its answer.
    COPYDATASTRUCT more{kPlain, static_cast<DWORD>(nested.size()), const_cast<unsigned char*>(nested.data())};
    nestedAnswer = SendMessageW(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&more));
    return 1;
  });
  COPYDATASTRUCT cds{kEchoReversed, static_cast<DWORD>(outer.size()), const_cast<unsigned char*>(outer.data())};
  EXPECT_EQ(static_cast<uint32_t>(SendMessageW(remote, WM_COPYDATA, reinterpret_cast<WPARAM>(mine.hwnd()),
                                               reinterpret_cast<LPARAM>(&cds))),
            Fnv1a(outer.data(), outer.size()));
  EXPECT_TRUE(std::equal(reversed.rbegin(), reversed.rend(), outer.begin(), outer.end()))
      << "the child's 1 MiB answer came back reversed";
  EXPECT_EQ(static_cast<uint32_t>(nestedAnswer), Fnv1a(nested.data(), nested.size()));
  // The next send reuses what the first one used.
  const std::vector<unsigned char> after = pattern(900000, 3);
  COPYDATASTRUCT next{kPlain, static_cast<DWORD>(after.size()), const_cast<unsigned char*>(after.data())};
  EXPECT_EQ(static_cast<uint32_t>(SendMessageW(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&next))),
            Fnv1a(after.data(), after.size()));
}

// A sender's limit is its patience for the answer: a WM_COPYDATA whose bytes are still on their
// way when the limit passes reaches the window whole all the same, through the memory file or
// through the socket, up to the largest a process takes. A limit of 1 ms passes long before
// megabytes have crossed, on any machine.
TEST_F(CrossProcess, ACopyDataStillOnItsWayWhenTheLimitPassesArrivesWhole) {
  std::unique_ptr<ChildProcess> child;
  HWND remote = Serve(child, "Receiver");
  ASSERT_NE(remote, nullptr);
  struct Case {
    const char* name;
    size_t size;
  };
  for (const Case& c : {Case{"3 MiB, in the memory file", size_t{3} << 20},
                        Case{"20 MiB, through the socket", size_t{20} << 20},
                        Case{"32 MiB, the largest", size_t{32} << 20}}) {
    std::vector<unsigned char> bytes(c.size);
    for (size_t i = 0; i < c.size; ++i) bytes[i] = static_cast<unsigned char>(i * 11 + i / 4093 + c.size / 1000);
    const auto expected = static_cast<LRESULT>(Fnv1a(bytes.data(), bytes.size()));
    COPYDATASTRUCT cds{kPlain, static_cast<DWORD>(c.size), bytes.data()};
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutW(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 1, &answer))
      EXPECT_EQ(static_cast<LRESULT>(answer), expected) << c.name;
    else
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT)) << c.name;
    LRESULT last = -1;
    EXPECT_TRUE(qor::test::WaitUntil([&] { return (last = SendMessageW(remote, kLastCopyData, 0, 0)) == expected; }))
        << c.name << ": the window took " << (last == -1 ? "no WM_COPYDATA" : "other bytes");
  }
}

// A peer that stops taking the bytes of a message under way is given up a quiet second after the
// sender's limit, not waited for; running again, it takes the next message whole.
TEST_F(CrossProcess, ALargeCopyDataToAProcessThatStoppedReadingIsGivenUp) {
  std::unique_ptr<ChildProcess> child;
  HWND remote = Serve(child, "Receiver");
  ASSERT_NE(remote, nullptr);
  ASSERT_TRUE(child->Stop());
  // More than the socket holds: the message is begun and cannot be finished.
  std::vector<unsigned char> bytes(size_t{32} << 20, 0x5A);
  COPYDATASTRUCT cds{kPlain, static_cast<DWORD>(bytes.size()), bytes.data()};
  std::atomic<bool> returned{false};
  BOOL sent = TRUE;
  DWORD error = 0;
  std::thread sender([&] {
    DWORD_PTR answer = 0;
    sent = SendMessageTimeoutW(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 300, &answer) != 0;
    error = GetLastError();
    returned = true;
  });
  const bool gaveUp = qor::test::WaitUntil([&] { return returned.load(); }, std::chrono::seconds(20));
  // Running again, the peer lets a sender that did not give up finish.
  ASSERT_EQ(kill(child->Pid(), SIGCONT), 0);
  sender.join();
  EXPECT_TRUE(gaveUp) << "the sender waited on for a process that reads nothing";
  EXPECT_FALSE(sent);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_TIMEOUT));

  std::vector<unsigned char> next(100000, 0x33);
  COPYDATASTRUCT more{kPlain, static_cast<DWORD>(next.size()), next.data()};
  EXPECT_EQ(static_cast<uint32_t>(SendMessageW(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&more))),
            Fnv1a(next.data(), next.size()));
  EXPECT_EQ(SendMessageW(remote, kLastCopyData, 0, 0), static_cast<LRESULT>(Fnv1a(next.data(), next.size())));
}

TEST_F(CrossProcess, WindowsSendingToEachOtherAtOnceDoNotDeadlock) {
  std::unique_ptr<ChildProcess> child;
  HWND remote = Serve(child, "Peer");
  ASSERT_NE(remote, nullptr);
  std::atomic<LPARAM> stormGood{-1};
  TestWindow mine(u"Mine", [&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    if (m == kAnswerBack) return static_cast<LRESULT>(w + 1);
    if (m == kStormDone) stormGood = l;
    return std::nullopt;
  });
  EXPECT_EQ(SendMessageW(remote, kAskBack, reinterpret_cast<WPARAM>(mine.hwnd()), 41), 43)
      << "the child asked us back during our send";

  constexpr int kRounds = 300;
  ASSERT_TRUE(PostMessageW(remote, kStartStorm, reinterpret_cast<WPARAM>(mine.hwnd()), kRounds));
  int good = 0;
  for (int i = 0; i < kRounds; ++i) {
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutW(remote, kDouble, static_cast<WPARAM>(i), 0, SMTO_NORMAL, 10000, &answer) &&
        answer == static_cast<DWORD_PTR>(2 * i))
      ++good;
  }
  EXPECT_EQ(good, kRounds);
  ASSERT_TRUE(PumpUntil([&] { return stormGood.load() >= 0; }));
  EXPECT_EQ(stormGood.load(), kRounds);
}

// The voluntary switches of the process's listener threads so far (they sleep in poll until
// something wakes them).
long ListenerWakeUps(pid_t process) {
  long total = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    if (!std::getline(comm, name) || name != "qor-listener") continue;
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line))
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) total += std::stol(line.substr(24));
  }
  return total;
}

// Whether the thread sleeps in poll, as a thread waiting in GetMessage does: the kernel names the
// call a thread is blocked in ("running" while it runs).
bool AsleepInPoll(pid_t process, DWORD thread) {
  std::ifstream call("/proc/" + std::to_string(process) + "/task/" + std::to_string(thread) + "/syscall");
  long number = -1;
  if (!(call >> number)) return false;
#ifdef SYS_poll
  if (number == SYS_poll) return true;
#endif
  return number == SYS_ppoll;
}

// A message another process sends to a window whose thread waits for messages is read by that
// thread itself: the process's listener thread is not woken for it first, a hand-off that costs
// a wake-up of an idle processor per message.
TEST_F(CrossProcess, SendsToAWaitingThreadWakeItAloneNotTheListener) {
  std::unique_ptr<ChildProcess> child;
  HWND remote = Serve(child, "Peer");
  ASSERT_NE(remote, nullptr);
  const DWORD thread = GetWindowThreadProcessId(remote, nullptr);
  // The listener reads the first send of a connection, and finds whose it is.
  ASSERT_EQ(SendMessageW(remote, kDouble, 1, 0), 2);
  constexpr int kRounds = 200;
  const long before = ListenerWakeUps(child->Pid());
  int answered = 0;
  for (int i = 0; i < kRounds; ++i) {
    // Each send goes once the thread is back in its wait: one that comes while the thread is
    // still on its way back from answering is rightly the listener's to read.
    ASSERT_TRUE(qor::test::WaitUntil([&] { return AsleepInPoll(child->Pid(), thread); }, std::chrono::seconds(20),
                                     std::chrono::milliseconds(1)))
        << i;
    if (SendMessageW(remote, kDouble, static_cast<WPARAM>(i), 0) == 2 * i) ++answered;
  }
  EXPECT_EQ(answered, kRounds);
  // Each send woke the listener before.
  EXPECT_LT(ListenerWakeUps(child->Pid()) - before, kRounds / 10);
}

// A connection whose sends went to one thread still reaches the others while that thread is
// busy (not waiting for messages): the listener reads it meanwhile.
TEST_F(CrossProcess, AConnectionOfABusyThreadStillReachesTheProcesssOtherThreads) {
  std::unique_ptr<ChildProcess> child;
  HWND remote = Serve(child, "Peer");
  ASSERT_NE(remote, nullptr);
  TestWindow mine(u"Mine", [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m == kAnswerBack) return static_cast<LRESULT>(w + 1);
    return std::nullopt;
  });
  // The child's thread sends to this thread's window while it waits: its connection comes here.
  ASSERT_EQ(SendMessageW(remote, kAskBack, reinterpret_cast<WPARAM>(mine.hwnd()), 10), 12);

  std::atomic<HWND> other{nullptr};
  std::atomic<bool> done{false};
  std::thread otherThread([&] {
    TestWindow theirs(u"Theirs", [&](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
      if (m == kAnswerBack) return static_cast<LRESULT>(w + 100);
      return std::nullopt;
    });
    other = theirs.hwnd();
    MSG msg;
    while (!done && GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
  });
  ASSERT_TRUE(qor::test::WaitUntil([&] { return other.load() != nullptr; }));
  // This thread is busy now (it waits on no message queue), while a third thread has the child
  // send over the same connection to the other thread's window.
  std::promise<DWORD_PTR> asked;
  std::thread asker([&] {
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(remote, kAskBack, reinterpret_cast<WPARAM>(other.load()), 5, SMTO_NORMAL, 10000, &answer);
    asked.set_value(answer);
  });
  auto answer = asked.get_future();
  EXPECT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  asker.join();
  EXPECT_EQ(answer.get(), 106u) << "the other thread answered 105, and the child added 1";
  done = true;
  PostThreadMessageW(GetWindowThreadProcessId(other.load(), nullptr), WM_NULL, 0, 0);
  otherThread.join();
  // And back to this thread's window, which waits again.
  EXPECT_EQ(SendMessageW(remote, kAskBack, reinterpret_cast<WPARAM>(mine.hwnd()), 20), 22);
}

TEST_F(CrossProcess, RegisteredBroadcastReachesHiddenWindowsOfOtherProcesses) {
  std::unique_ptr<ChildProcess> first, second;
  HWND a = Serve(first, "Listener");
  HWND b = Serve(second, "Listener");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(IsWindowVisible(a));
  std::set<LPARAM> seenBy;
  TestWindow mine(u"Mine", [&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    if (m == kBroadcastSeen && w == 77) seenBy.insert(l);
    return std::nullopt;
  });
  UINT id = RegisterWindowMessageW(kBroadcastName);
  ASSERT_NE(id, 0u);
  ASSERT_TRUE(PostMessageW(HWND_BROADCAST, id, reinterpret_cast<WPARAM>(mine.hwnd()), 77));
  EXPECT_TRUE(PumpUntil([&] { return seenBy.size() == 2; }));
  EXPECT_EQ(seenBy, (std::set<LPARAM>{first->Pid(), second->Pid()}));
}

TEST_F(CrossProcess, RegisteredMessageIdsAgreeAcrossProcesses) {
  UINT mine = RegisterWindowMessageW(u"Shared{Name}");
  ChildProcess child(Child(), {"register", "OTHER", "shared{name}"});
  UINT other = static_cast<UINT>(std::stoul(child.ReadLine()));
  UINT same = static_cast<UINT>(std::stoul(child.ReadLine()));
  EXPECT_EQ(same, mine);
  EXPECT_NE(other, mine);
  EXPECT_EQ(RegisterWindowMessageW(u"other"), other);
}

// The caret's blink period is the device's: 500 ms until a program sets another, for every
// program from then on.
TEST_F(CrossProcess, TheCaretBlinkPeriodIsTheDevices) {
  ChildProcess before(Child(), {"blink"});
  EXPECT_EQ(before.ReadLine(), "500");
  ASSERT_TRUE(SetCaretBlinkTime(250));
  ChildProcess after(Child(), {"blink"});
  EXPECT_EQ(after.ReadLine(), "250");
  ASSERT_TRUE(SetCaretBlinkTime(INFINITE));
  ChildProcess steady(Child(), {"blink"});
  EXPECT_EQ(steady.ReadLine(), "4294967295");
  EXPECT_FALSE(SetCaretBlinkTime(0));
  EXPECT_EQ(GetCaretBlinkTime(), INFINITE);
}

TEST_F(CrossProcess, PointerMessagesAreRefused) {
  std::unique_ptr<ChildProcess> child;
  HWND remote = Serve(child, "Guarded");
  ASSERT_NE(remote, nullptr);
  EXPECT_EQ(SendMessageW(remote, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"x")), 0);
  EXPECT_FALSE(PostMessageW(remote, WM_COPYDATA, 0, 0));
  EXPECT_FALSE(SetWindowTextW(remote, u"mine now"));
  WCHAR title[16];
  GetWindowTextW(remote, title, 16);
  EXPECT_EQ(std::u16string(title), u"child");
}

TEST_F(CrossProcess, WindowOfKilledProcessAnswersAtOnce) {
  std::unique_ptr<ChildProcess> child;
  HWND remote = Serve(child, "Doomed");
  ASSERT_NE(remote, nullptr);
  EXPECT_EQ(SendMessageW(remote, kDouble, 4, 0), 8);

  // A send in progress ends when the receiving process dies.
  std::thread killer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    child->Kill();
  });
  auto start = Clock::now();
  EXPECT_EQ(SendMessageW(remote, kHang, 0, 0), 0);
  killer.join();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));

  start = Clock::now();
  EXPECT_EQ(SendMessageW(remote, kDouble, 4, 0), 0);
  EXPECT_FALSE(PostMessageW(remote, kDouble, 4, 0));
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_FALSE(IsWindow(remote));
  EXPECT_EQ(FindWindowW(u"Doomed", nullptr), nullptr);
}

TEST_F(CrossProcess, GarbageOnTheSocketEndsOnlyThatConnection) {
  std::unique_ptr<ChildProcess> child;
  HWND remote = Serve(child, "Sturdy");
  ASSERT_NE(remote, nullptr);
  ASSERT_TRUE(std::filesystem::exists(qor::device::ProcessSocketPath(device_.Root(), child->Pid())));

  std::vector<std::vector<unsigned char>> junk = {
      std::vector<unsigned char>(7, 0xEE),                     // not even a header
      std::vector<unsigned char>(64, 0x00),                    // wrong magic
      std::vector<unsigned char>(200, 0xFF),                   // huge sizes everywhere
  };
  // A header that promises a send with more bytes than follow, then hangs up.
  std::vector<unsigned char> truncated(64, 0);
  uint32_t magic = 0x314D5751, kind = 1, bytes = 1000;
  std::memcpy(truncated.data(), &magic, 4);
  std::memcpy(truncated.data() + 4, &kind, 4);
  std::memcpy(truncated.data() + 48, &bytes, 4);
  junk.push_back(truncated);

  auto connectRaw = [&] {
    const int fd = qor::test::ConnectRaw(device_.Root(), child->Pid());
    EXPECT_GE(fd, 0);
    return fd;
  };
  for (const auto& data : junk) {
    int fd = connectRaw();
    ASSERT_EQ(write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
    close(fd);
  }
  // A peer that stops halfway through a message and stays connected holds up no one.
  int stalled = connectRaw();
  ASSERT_EQ(write(stalled, truncated.data(), 20), 20);
  auto start = Clock::now();
  EXPECT_EQ(SendMessageW(remote, kDouble, 21, 0), 42) << "the receiver still serves everyone else";
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
  close(stalled);
}

TEST_F(CrossProcess, ANewDeviceStartsAfreshInTheSameProcess) {
  UINT firstId = RegisterWindowMessageW(u"OnlyOnTheFirstDevice");
  TestWindow old(u"Old");
  ASSERT_NE(old.hwnd(), nullptr);

  qor::test::TempDevice second;  // this process now works on another device
  EXPECT_EQ(FindWindowW(u"Old", nullptr), nullptr) << "the first device's table is not this one";
  EXPECT_EQ(RegisterWindowMessageW(u"SomethingElse"), firstId) << "ids are counted per device";

  // The listener follows the process to the new device.
  std::unique_ptr<ChildProcess> child;
  HWND remote = Serve(child, "OnSecond");
  ASSERT_NE(remote, nullptr);
  TestWindow mine(u"Mine", [](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (m == kAnswerBack) return static_cast<LRESULT>(w + 1);
    return std::nullopt;
  });
  EXPECT_EQ(SendMessageW(remote, kDouble, 5, 0), 10);
  DWORD pid = 0;
  GetWindowThreadProcessId(remote, &pid);
  EXPECT_EQ(pid, static_cast<DWORD>(child->Pid()));
  EXPECT_EQ(SendMessageW(remote, kAskBack, reinterpret_cast<WPARAM>(mine.hwnd()), 1), 3);
}

}  // namespace
