// Another process of the machine that misbehaves: raw frames on a device process's socket
// (foreign pointers, sizes it never sends, floods of connections, memory files that break the
// rules), peers that stop reading, and many short-lived peers. The receiver keeps serving everyone else; the sender is never
// held beyond its limits.
#include "child_process.h"
#include "memory_file.h"
#include "raw_peer.h"
#include "serving_child.h"
#include "temp_device.h"
#include "test_paths.h"
#include "wait_until.h"
#include "window_test_protocol.h"

#include <win/device.h>
#include <win/device_sockets.h>
#include <win/kernel.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using qor::test::kFixedSize;
using qor::test::MemoryFile;
using namespace qor::test::protocol;
using qor::test::ChildProcess;
using qor::test::RawFrame;
using qor::test::RawReply;
using qor::test::ReadReply;
using qor::test::WaitUntil;
using qor::test::WriteAll;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr uint64_t kForeignPointer = 0x4141414141;

class HostilePeer : public qor::test::DeviceTest {
 protected:

  HWND Serve(std::unique_ptr<ChildProcess>& child, const std::string& className) {
    return qor::test::StartServingChild(child, className);
  }

  int ConnectRaw(pid_t pid) { return qor::test::ConnectRaw(device_.Root(), pid); }

  // True when the peer closed the connection within the time.
  static bool Closed(int fd, int timeoutMs = 3000) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char c;
    return recv(fd, &c, 1, MSG_DONTWAIT) <= 0;
  }
};

long ResidentKib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

size_t OpenDescriptors(pid_t pid) {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
    ++count;
  return count;
}

TEST_F(HostilePeer, ForeignPointersInRawFramesAreNeverUsed) {
  std::unique_ptr<ChildProcess> child;
  HWND remote = Serve(child, "Target");
  ASSERT_NE(remote, nullptr);
  const uint32_t target = HandleToULong(remote);
  DWORD tid = GetWindowThreadProcessId(remote, nullptr);
  int fd = ConnectRaw(child->Pid());
  ASSERT_GE(fd, 0);

  // Posted WM_COPYDATA (no bytes travel with a post), and pointer messages posted to the window,
  // to its thread or passed off as input: all dropped.
  for (uint32_t kind : {2u, 3u, 5u}) {
    for (uint32_t message : {uint32_t{WM_COPYDATA}, uint32_t{WM_SETTEXT}, uint32_t{WM_GETTEXT}}) {
      RawFrame post{kind, 0, kind == 2 ? target : static_cast<uint32_t>(tid), message, 64, kForeignPointer};
      if (kind == 5) post.message = message == WM_COPYDATA ? uint32_t{WM_CREATE} : message;
      ASSERT_TRUE(WriteAll(fd, post.Bytes()));
    }
  }
  // Sent pointer messages are answered 0 and never handed to the window.
  uint64_t request = 100;
  for (uint32_t message : {uint32_t{WM_GETTEXT}, uint32_t{WM_SETTEXT}, uint32_t{WM_CREATE},
                           uint32_t{WM_SETTINGCHANGE}, uint32_t{0x00B0} /* EM_GETSEL */}) {
    RawFrame send{1, ++request, target, message, 64, kForeignPointer};
    ASSERT_TRUE(WriteAll(fd, send.Bytes()));
    RawReply reply = ReadReply(fd);
    ASSERT_TRUE(reply.arrived) << message;
    EXPECT_EQ(reply.request, request);
    EXPECT_EQ(reply.result, 0) << message;
  }
  // The numbers the list, tree and tab controls use for their structures are private numbers:
  // to a window whose class declares nothing they are plain numbers and reach it, whatever
  // they carry (the controls' own windows refuse them: ClassMessages' tests).
  for (uint32_t message : {0x100Eu, 0x1012u, 0x104Bu, 0x1003u, 0x113Eu, 0x1111u, 0x130Au, 0x1004u, 0x100Cu,
                           0x1027u, 0x1105u, 0x130Cu}) {
    RawFrame send{1, ++request, target, message, 0, kForeignPointer};
    ASSERT_TRUE(WriteAll(fd, send.Bytes()));
    EXPECT_EQ(ReadReply(fd).result, 7) << std::hex << message;
  }
  // A sent WM_COPYDATA gets its bytes here, whatever lParam said.
  {
    const std::vector<unsigned char> bytes = {'a', 'b', 'c'};
    RawFrame copy{1, ++request, target, WM_COPYDATA, 0, kForeignPointer, kPlain, 3};
    std::vector<unsigned char> frame = copy.Bytes();
    frame.insert(frame.end(), bytes.begin(), bytes.end());
    ASSERT_TRUE(WriteAll(fd, frame));
    RawReply reply = ReadReply(fd);
    ASSERT_TRUE(reply.arrived);
    EXPECT_EQ(static_cast<uint32_t>(reply.result), Fnv1a(bytes.data(), bytes.size()));
  }
  // Plain numbers pass.
  RawFrame dbl{1, ++request, target, kDouble, 21, 0};
  ASSERT_TRUE(WriteAll(fd, dbl.Bytes()));
  EXPECT_EQ(ReadReply(fd).result, 42);
  // Bytes with anything but a sent WM_COPYDATA end the connection.
  RawFrame bytesOnAPost{2, 0, target, kDouble, 1, 0, 0, 16};
  std::vector<unsigned char> bad = bytesOnAPost.Bytes();
  bad.resize(bad.size() + 16);
  ASSERT_TRUE(WriteAll(fd, bad));
  EXPECT_TRUE(Closed(fd));
  close(fd);

  // The receiver lives on, its title untouched.
  EXPECT_EQ(SendMessageW(remote, kDouble, 5, 0), 10);
  WCHAR title[16] = {};
  GetWindowTextW(remote, title, 16);
  EXPECT_EQ(std::u16string(title), u"child");
}

// Every system message number a window procedure reads through a parameter, sent and posted by
// another process with made-up values: none reaches the window. The numbers that carry plain
// numbers between the device's programs, beside them, still do, and so does every private
// number to a class that declares none of its messages to carry pointers.
TEST_F(HostilePeer, EveryPointerMessageFromAnotherProcessIsRefused) {
  struct Row {
    uint32_t message;
    uint64_t wParam, lParam;
    bool refused;
    const char* what;
  };
  const uint64_t mark = kProbeMark;
  const Row rows[] = {
      // Dialogs, controls and the message loop.
      {0x0110, 0, mark, true, "WM_INITDIALOG (a sheet's state, a page's record)"},
      {0x0087, 0, mark, true, "WM_GETDLGCODE with the message handled"},
      {0x0113, 1, mark, true, "WM_TIMER naming a callback"},
      {0x001A, 0, mark, true, "WM_SETTINGCHANGE naming a section"},
      {0x000C, 0, mark, true, "WM_SETTEXT"},
      {0x000D, mark, mark, true, "WM_GETTEXT"},
      {0x0001, 0, mark, true, "WM_CREATE"},
      {0x004E, 1, mark, true, "WM_NOTIFY"},
      {0x0053, 0, mark, true, "WM_HELP"},
      {0x002B, 1, mark, true, "WM_DRAWITEM"},
      {0x0047, 0, mark, true, "WM_WINDOWPOSCHANGED"},
      {0x00B0, mark, mark, true, "EM_GETSEL"},
      {0x0189, 0, mark, true, "LB_GETTEXT"},
      // Numbers only.
      {1029, mark, 0, false, "Today item: reload (WM_USER+5)"},
      {1124, mark, 0, false, "Today screen: get colour"},
      {1125, mark, 0, false, "draw watermark without a record"},
      {1126, mark, mark, false, "service worker: update due (client id, request id)"},
      {1130, mark, 0, false, "weather program: settings changed (0x46A)"},
      {1158, mark, 0, false, "service worker: reload (0x486)"},
      {1268, mark, 0, false, "Today item: received selection"},
      {1270, mark, 0, false, "Today item: user navigation"},
      {6025, mark, 0, false, "panel: hidden"},
      {6027, mark, 0, false, "panel: closing"},
      // Private messages carry plain numbers to a class that declares nothing, whatever another
      // class does with the same number (the Today screen's height query and watermark request,
      // a tool bar's and a list view's structures, the Today item's queries, a transition's
      // rectangle are their own classes' to refuse).
      {1032, mark, mark, false, "1032 to a class that declares nothing"},
      {0x81F6, 5, mark, false, "WM_APP+502 to a class that declares nothing"},
      {1267, mark, 0, false, "1267 (a Today item's height query) to a class that declares nothing"},
      {1125, 0, mark, false, "1125 (the Today screen's watermark request) to a class that declares nothing"},
      {0x0417, 0, mark, false, "TB_GETBUTTON's number to a class that declares nothing"},
      {0x100E, 0, mark, false, "LVM_GETITEMRECT's number to a class that declares nothing"},
      {0x0113, mark, 0, false, "WM_TIMER without a callback"},
      {0x001A, mark, 0, false, "WM_SETTINGCHANGE without a section"},
      {0x0111, mark, mark, false, "WM_COMMAND (a control's handle)"},
      {0x0417, mark, 0, false, "TB_GETBUTTON without a structure"},
  };

  std::unique_ptr<ChildProcess> child;
  HWND remote = Serve(child, "Probed");
  ASSERT_NE(remote, nullptr);
  const uint32_t target = HandleToULong(remote);
  int fd = ConnectRaw(child->Pid());
  ASSERT_GE(fd, 0);

  // Sent: a refused message is answered "not delivered" with 0, the others by the window.
  uint64_t request = 0;
  for (const Row& row : rows) {
    ASSERT_TRUE(WriteAll(fd, RawFrame{1, ++request, target, row.message, row.wParam, row.lParam}.Bytes()));
    const RawReply reply = ReadReply(fd);
    ASSERT_TRUE(reply.arrived) << row.what << ": the receiver did not answer (did it die?)";
    EXPECT_EQ(reply.request, request);
    EXPECT_EQ(reply.result, row.refused ? 0 : kProbeAnswer) << row.what;
    EXPECT_EQ(reply.status, row.refused ? 1u : 0u) << row.what;
  }
  close(fd);

  // Posted, to a fresh window of a fresh process: only the numbers arrive.
  child.reset();
  remote = Serve(child, "ProbedByPosts");
  ASSERT_NE(remote, nullptr);
  fd = ConnectRaw(child->Pid());
  ASSERT_GE(fd, 0);
  for (const Row& row : rows)
    ASSERT_TRUE(WriteAll(fd, RawFrame{2, 0, HandleToULong(remote), row.message, row.wParam, row.lParam}.Bytes()));
  ASSERT_TRUE(WriteAll(fd, RawFrame{2, 0, HandleToULong(remote), kProbeFlush, 0, 0}.Bytes()));
  close(fd);
  ASSERT_TRUE(WaitUntil([&] { return SendMessageW(remote, kProbeSeen, 0, 0) != -1; }, 10s, 2ms))
      << "the posts were never handled";
  std::set<uint32_t> passing;
  for (const Row& row : rows)
    if (!row.refused) passing.insert(row.message);
  for (const Row& row : rows) {
    if (passing.count(row.message)) continue;  // the same number without a pointer went through
    EXPECT_EQ(SendMessageW(remote, kProbeSeen, row.message, 0), 0) << row.what << " arrived posted";
  }
  for (uint32_t message : passing) EXPECT_EQ(SendMessageW(remote, kProbeSeen, message, 0), 1) << message;
}

TEST_F(HostilePeer, AnnouncedSizesCostNothingAndConnectionsAreCapped) {
  std::unique_ptr<ChildProcess> child;
  HWND remote = Serve(child, "Roomy");
  ASSERT_NE(remote, nullptr);
  ASSERT_EQ(SendMessageW(remote, kDouble, 1, 0), 2);
  const long before = ResidentKib(child->Pid());

  // Headers that announce the largest message allowed, and then nothing.
  std::vector<int> held;
  for (int i = 0; i < 8; ++i) {
    int fd = ConnectRaw(child->Pid());
    ASSERT_GE(fd, 0);
    RawFrame big{1, 1, HandleToULong(remote), WM_COPYDATA, 0, 0, 0, 32u << 20};
    ASSERT_TRUE(WriteAll(fd, big.Bytes()));
    held.push_back(fd);
  }
  // More than any program sends: cut off at once.
  {
    int fd = ConnectRaw(child->Pid());
    RawFrame huge{1, 1, HandleToULong(remote), WM_COPYDATA, 0, 0, 0, 256u << 20};
    ASSERT_TRUE(WriteAll(fd, huge.Bytes()));
    EXPECT_TRUE(Closed(fd));
    close(fd);
  }
  EXPECT_EQ(SendMessageW(remote, kDouble, 2, 0), 4);
  EXPECT_LT(ResidentKib(child->Pid()) - before, 16 * 1024) << "kiB more after 8 headers of 32 MiB";

  // A flood of connections: past the cap they are closed, and the receiver keeps few.
  for (int i = 0; i < 300; ++i) {
    int fd = ConnectRaw(child->Pid());
    if (fd >= 0) held.push_back(fd);
  }
  EXPECT_EQ(SendMessageW(remote, kDouble, 3, 0), 6) << "the receiver still serves its own user";
  EXPECT_LT(OpenDescriptors(child->Pid()), 200u);
  for (int fd : held) close(fd);
}

TEST_F(HostilePeer, APeerThatLeavesItsAnswersUnreadDelaysNobody) {
  std::unique_ptr<ChildProcess> child;
  HWND remote = Serve(child, "Patient");
  ASSERT_NE(remote, nullptr);
  int fd = ConnectRaw(child->Pid());
  ASSERT_GE(fd, 0);
  // Thousands of sends whose answers it never reads: far more than a socket holds.
  std::vector<unsigned char> many;
  for (uint64_t i = 1; i <= 6000; ++i) {
    auto frame = RawFrame{1, i, HandleToULong(remote), kDouble, i, 0}.Bytes();
    many.insert(many.end(), frame.begin(), frame.end());
  }
  // The receiver may cut it off before it has written them all.
  WriteAll(fd, many);

  const auto start = Clock::now();
  DWORD_PTR answer = 0;
  EXPECT_TRUE(SendMessageTimeoutW(remote, kDouble, 8, 0, SMTO_NORMAL, 2000, &answer));
  EXPECT_EQ(answer, 16u);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
  close(fd);
}

// Once a connection has brought a send to a window whose thread waits for messages, that thread
// reads it itself: the same rules hold there. Junk ends the connection only, and a peer that
// stops halfway through a message holds up neither the thread nor anyone else.
TEST_F(HostilePeer, AConnectionReadByItsWindowsThreadKeepsTheListenersRules) {
  std::unique_ptr<ChildProcess> child;
  HWND remote = Serve(child, "Guarded");
  ASSERT_NE(remote, nullptr);
  const uint32_t target = HandleToULong(remote);
  // A connection whose first send the window's thread answered.
  auto routed = [&](uint64_t request) {
    const int fd = ConnectRaw(child->Pid());
    EXPECT_GE(fd, 0);
    EXPECT_TRUE(WriteAll(fd, RawFrame{1, request, target, kDouble, request, 0}.Bytes()));
    RawReply reply = ReadReply(fd);
    EXPECT_TRUE(reply.arrived && reply.request == request && reply.status == 0 &&
                reply.result == static_cast<int64_t>(2 * request));
    return fd;
  };
  RawFrame pointing{1, 9, target, WM_SETTEXT, 0, kForeignPointer};
  RawFrame huge{1, 9, target, WM_COPYDATA, 0, 0};
  huge.payloadBytes = 0xFFFFFFFFu;
  const std::vector<std::vector<unsigned char>> junk = {
      std::vector<unsigned char>(80, 0x00),  // a whole header of the wrong magic
      std::vector<unsigned char>(200, 0xFF),
      huge.Bytes(),  // more than any message may carry
  };
  uint64_t request = 1;
  for (const auto& bytes : junk) {
    const int fd = routed(++request);
    ASSERT_TRUE(WriteAll(fd, bytes));
    EXPECT_TRUE(Closed(fd)) << "junk of " << bytes.size() << " bytes ends the connection";
    close(fd);
    EXPECT_EQ(SendMessageW(remote, kDouble, 21, 0), 42);
  }
  // A pointer from another process is refused there too, and the connection goes on.
  const int fd = routed(++request);
  ASSERT_TRUE(WriteAll(fd, pointing.Bytes()));
  RawReply refused = ReadReply(fd);
  EXPECT_TRUE(refused.arrived && refused.request == 9 && refused.status == 1 && refused.result == 0);

  // Half a message, and then nothing: the window answers others at once; once the rest comes,
  // the message is answered as well.
  const auto next = RawFrame{1, 77, target, kDouble, 50, 0}.Bytes();
  ASSERT_TRUE(WriteAll(fd, std::vector<unsigned char>(next.begin(), next.begin() + 30)));
  const auto start = Clock::now();
  EXPECT_EQ(SendMessageW(remote, kDouble, 21, 0), 42);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
  ASSERT_TRUE(WriteAll(fd, std::vector<unsigned char>(next.begin() + 30, next.end())));
  RawReply late = ReadReply(fd);
  EXPECT_TRUE(late.arrived && late.request == 77 && late.status == 0 && late.result == 100);
  close(fd);
}

TEST_F(HostilePeer, AStoppedProcessHoldsPostsAndSendsOnlyWithinTheirLimits) {
  std::unique_ptr<ChildProcess> child;
  HWND remote = Serve(child, "Frozen");
  ASSERT_NE(remote, nullptr);
  ASSERT_EQ(SendMessageW(remote, kDouble, 1, 0), 2);
  ASSERT_TRUE(child->Stop());

  // Posts never wait: they are taken while what waits for the stopped process fits in 1 MiB
  // (at least 10,000), then refused at once, every one, while it stays stopped.
  int accepted = 0, refused = 0;
  auto slowest = Clock::duration::zero();
  const auto posting = Clock::now();
  for (int i = 1; i <= 16000; ++i) {
    const auto start = Clock::now();
    if (PostMessageW(remote, kCount, static_cast<WPARAM>(i), 0)) {
      EXPECT_EQ(refused, 0) << "post " << i << " taken after one was refused";
      ++accepted;
    } else {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA)) << "post " << i;
      ++refused;
    }
    slowest = std::max(slowest, Clock::now() - start);
    ASSERT_LT(Clock::now() - start, std::chrono::milliseconds(400)) << "post " << i << " waited";
  }
  const auto took = Clock::now() - posting;
  RecordProperty("slowest_post_us", static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(slowest).count()));
  RecordProperty("posts_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
  RecordProperty("accepted", accepted);
  EXPECT_LT(took, std::chrono::seconds(20)) << "16,000 posts";
  EXPECT_GE(accepted, 10000);
  EXPECT_GT(refused, 0);
  // Thread posts to it fail the same way, at once.
  const DWORD tid = GetWindowThreadProcessId(remote, nullptr);
  EXPECT_FALSE(PostThreadMessageW(tid, kCount, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_QUOTA));

  // A 4 MB WM_COPYDATA with a 300 ms limit: connecting and writing count against it.
  std::vector<unsigned char> bytes(4u << 20, 0x5A);
  COPYDATASTRUCT cds{kPlain, static_cast<DWORD>(bytes.size()), bytes.data()};
  const auto start = Clock::now();
  DWORD_PTR answer = 0;
  EXPECT_FALSE(SendMessageTimeoutW(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 300, &answer));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));

  // Once it runs again it answers as before, what waited reaches it in order, and posts are
  // taken again.
  ASSERT_EQ(kill(child->Pid(), SIGCONT), 0);
  EXPECT_TRUE(SendMessageTimeoutW(remote, kDouble, 4, 0, SMTO_NORMAL, 5000, &answer));
  EXPECT_EQ(answer, 8u);
  EXPECT_TRUE(WaitUntil([&] { return PostMessageW(remote, kCount, 20000, 0) != FALSE; }));
  LRESULT counted = 0;
  WaitUntil([&] { return (counted = SendMessageW(remote, kCounted, 0, 0)) < 0 || counted >= 10000; });
  EXPECT_GE(counted, 10000) << "-1: out of order";
}

// This process's threads.
std::set<std::string> Threads() {
  std::set<std::string> ids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ids.insert(entry.path().filename());
  return ids;
}

// Threads in `now` that were not in `before`.
size_t NewThreads(const std::set<std::string>& before, const std::set<std::string>& now) {
  return static_cast<size_t>(std::count_if(now.begin(), now.end(), [&](const std::string& id) { return !before.count(id); }));
}

// Posts a peer has not read yet wait in the system, not in a thread of the sender: a process (or
// a library it loaded and let go) that posts to a stopped peer makes no thread for them, and
// what waited reaches the peer in order once it runs.
TEST_F(HostilePeer, PostsWaitingForAPeerNeedNoThreadOfTheSender) {
  std::unique_ptr<ChildProcess> child;
  HWND remote = Serve(child, "Slow");
  ASSERT_NE(remote, nullptr);
  WPARAM posted = 0;
  ASSERT_TRUE(PostMessageW(remote, kCount, ++posted, 0));
  ASSERT_EQ(SendMessageW(remote, kDouble, 1, 0), 2);  // this process's listener runs from here on
  const std::set<std::string> threads = Threads();
  ASSERT_TRUE(child->Stop());
  for (int i = 0; i < 9000; ++i) ASSERT_TRUE(PostMessageW(remote, kCount, ++posted, 0)) << posted;
  EXPECT_EQ(NewThreads(threads, Threads()), 0u);
  ASSERT_EQ(kill(child->Pid(), SIGCONT), 0);
  LRESULT counted = 0;
  WaitUntil([&] { return (counted = SendMessageW(remote, kCounted, 0, 0)) < 0 || counted >= static_cast<LRESULT>(posted); });
  EXPECT_EQ(counted, static_cast<LRESULT>(posted)) << "-1: out of order";
  EXPECT_EQ(NewThreads(threads, Threads()), 0u);
}

// Sends `bytes` with the descriptors `fds` attached to their first byte.
bool SendWithDescriptors(int socketFd, const std::vector<unsigned char>& bytes, const std::vector<int>& fds) {
  iovec part{const_cast<unsigned char*>(bytes.data()), bytes.size()};
  std::vector<unsigned char> control(CMSG_SPACE(sizeof(int) * fds.size()));
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control.data();
  message.msg_controllen = control.size();
  cmsghdr* rights = CMSG_FIRSTHDR(&message);
  rights->cmsg_level = SOL_SOCKET;
  rights->cmsg_type = SCM_RIGHTS;
  rights->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
  std::memcpy(CMSG_DATA(rights), fds.data(), sizeof(int) * fds.size());
  return sendmsg(socketFd, &message, MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

TEST_F(HostilePeer, MemoryFilesHandedOverAreCheckedAndNeverKeptOpen) {
  std::unique_ptr<ChildProcess> child;
  HWND remote = Serve(child, "Files");
  ASSERT_NE(remote, nullptr);
  const uint32_t target = HandleToULong(remote);
  ASSERT_EQ(SendMessageW(remote, kDouble, 1, 0), 2);
  const size_t before = OpenDescriptors(child->Pid());
  const std::vector<unsigned char> bytes(100000, 0x5A);
  // Kind 6 hands over the memory file; kind 7 is a sent WM_COPYDATA whose bytes are in it.
  RawFrame announce{6};
  RawFrame fromFile{7, 1, target, WM_COPYDATA, 0, 0, kPlain, static_cast<uint32_t>(bytes.size())};

  // A sound file: the bytes arrive, and the answer is their hash.
  {
    int fd = ConnectRaw(child->Pid());
    ASSERT_GE(fd, 0);
    int file = MemoryFile(bytes, 1u << 20, kFixedSize);
    ASSERT_TRUE(SendWithDescriptors(fd, announce.Bytes(), {file}));
    close(file);
    ASSERT_TRUE(WriteAll(fd, fromFile.Bytes()));
    RawReply reply = ReadReply(fd);
    ASSERT_TRUE(reply.arrived);
    EXPECT_EQ(static_cast<uint32_t>(reply.result), Fnv1a(bytes.data(), bytes.size()));
    close(fd);
  }
  // A file sent with ordinary sends waits for an announcement that never comes: the sends are
  // answered, and a second file on that connection while the first still waits ends it.
  {
    int fd = ConnectRaw(child->Pid());
    ASSERT_GE(fd, 0);
    RawFrame plain{1, 2, target, kDouble, 3, 0};
    int file = MemoryFile(bytes, 1u << 20, kFixedSize);
    ASSERT_TRUE(SendWithDescriptors(fd, plain.Bytes(), {file}));
    close(file);
    EXPECT_EQ(ReadReply(fd).result, 6);
    file = MemoryFile(bytes, 1u << 20, kFixedSize);
    ASSERT_TRUE(SendWithDescriptors(fd, plain.Bytes(), {file}));
    close(file);
    EXPECT_TRUE(Closed(fd));
    close(fd);
  }
  // Files that could shrink under the reader, two or three descriptors at once and more bytes
  // asked for than the file holds: each ends its connection.
  struct Case {
    const char* name;
    std::vector<int> files;
    std::vector<RawFrame> frames;
  };
  RawFrame tooMany = fromFile;
  tooMany.payloadBytes = (1u << 20) + 1;
  Case cases[] = {
      {"a file that may shrink", {MemoryFile(bytes, 1u << 20, F_SEAL_GROW)}, {announce}},
      {"two files at once", {MemoryFile(bytes, 1u << 20, kFixedSize), MemoryFile(bytes, 1u << 20, kFixedSize)}, {announce}},
      {"three files at once",
       {MemoryFile(bytes, 65536, kFixedSize), MemoryFile(bytes, 65536, kFixedSize), MemoryFile(bytes, 65536, kFixedSize)},
       {announce}},
      {"more bytes than the file", {MemoryFile(bytes, 1u << 20, kFixedSize)}, {announce, tooMany}},
  };
  for (Case& c : cases) {
    int fd = ConnectRaw(child->Pid());
    ASSERT_GE(fd, 0);
    std::vector<unsigned char> stream;
    for (const RawFrame& frame : c.frames) {
      const std::vector<unsigned char> one = frame.Bytes();
      stream.insert(stream.end(), one.begin(), one.end());
    }
    ASSERT_TRUE(SendWithDescriptors(fd, stream, c.files)) << c.name;
    for (int file : c.files) close(file);
    EXPECT_TRUE(Closed(fd)) << c.name;
    close(fd);
  }
  // The receiver lives on and, once it has seen those connections end, keeps none of the
  // descriptors it was given.
  EXPECT_EQ(SendMessageW(remote, kDouble, 5, 0), 10);
  EXPECT_TRUE(WaitUntil([&] { return OpenDescriptors(child->Pid()) <= before; }, 5s)) << OpenDescriptors(child->Pid());
}

TEST_F(HostilePeer, DescriptorsStayFlatAfterManyShortLivedPeers) {
  auto sendOnceToANewPeer = [&](int i) {
    std::unique_ptr<ChildProcess> child;
    HWND remote = Serve(child, "Brief" + std::to_string(i));
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(SendMessageW(remote, kDouble, 3, 0), 6);
    EXPECT_TRUE(PostMessageW(remote, kDouble, 3, 0));
    child->Kill();
  };
  sendOnceToANewPeer(0);
  const size_t before = OpenDescriptors(getpid());
  for (int i = 1; i <= 40; ++i) sendOnceToANewPeer(i);
  EXPECT_LE(OpenDescriptors(getpid()), before + 2);
}

TEST_F(HostilePeer, SocketsLiveInAFolderOnlyThisUserCanEnter) {
  std::unique_ptr<ChildProcess> child;
  HWND remote = Serve(child, "Private");
  ASSERT_NE(remote, nullptr);
  const auto path = qor::device::ProcessSocketPath(device_.Root(), child->Pid());
  struct stat st {};
  ASSERT_EQ(stat(path.parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, geteuid());

  if (geteuid() != 0) GTEST_SKIP() << "needs a second account to try";
  // Another account cannot even reach the socket.
  pid_t other = fork();
  if (other == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    _exit(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(other, &status, 0), other);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << "the other account connected";
}

TEST_F(HostilePeer, ALongDeviceRootStillKeepsItsSocketsInPrivateFiles) {
  // A root so deep that "<root>/run/sockets/<pid>" does not fit a socket address.
  const std::filesystem::path deep = device_.Root() / std::string(60, 'd') / std::string(60, 'e');
  std::filesystem::create_directories(deep);
  qor::device::SetRoot(deep);
  std::unique_ptr<ChildProcess> child;
  HWND remote = Serve(child, "Deep");
  ASSERT_NE(remote, nullptr);
  EXPECT_EQ(SendMessageW(remote, kDouble, 7, 0), 14);

  // No abstract socket (those have no permissions at all) belongs to the device.
  std::ifstream table("/proc/net/unix");
  std::string line;
  while (std::getline(table, line)) EXPECT_EQ(line.find("@qor"), std::string::npos) << line;
  // The socket file sits in a folder of this user's that nobody else may enter, under
  // "<XDG_RUNTIME_DIR or /tmp>/qor-<uid>/", and the folder names its device.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string base = runtime && runtime[0] == '/' && std::strlen(runtime) < 40 ? runtime : "/tmp";
  const std::string user = base + "/qor-" + std::to_string(geteuid());
  std::filesystem::path found;
  for (const auto& folder : std::filesystem::directory_iterator(user))
    if (std::filesystem::is_socket(folder.path() / std::to_string(child->Pid()))) found = folder.path();
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(qor::device::ProcessSocketPath(deep, child->Pid()), found / std::to_string(child->Pid()))
      << "where the platform says the socket is";
  std::ifstream note(found / "root");
  std::string named;
  std::getline(note, named);
  EXPECT_EQ(named, deep.string());
  struct stat folderStat {};
  ASSERT_EQ(stat(found.c_str(), &folderStat), 0);
  EXPECT_EQ(folderStat.st_mode & 0777, 0700u);
  child.reset();
  struct stat st {};
  ASSERT_EQ(stat(user.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, geteuid());
  qor::device::SetRoot(device_.Root());  // this process lets go of the deep device's folder too
  // The folder goes with the device that holds the deep one, and only that device's folders.
  const std::filesystem::path other = qor::device::ShortSocketFolder(device_.Root().string() + "-beside");
  ASSERT_TRUE(std::filesystem::create_directories(other));
  std::ofstream(other / "root") << device_.Root().string() << "-beside\n";
  EXPECT_EQ(qor::device::RemoveShortSocketFolders(device_.Root()), 1);
  EXPECT_FALSE(std::filesystem::exists(found));
  EXPECT_TRUE(std::filesystem::exists(other / "root"));
  std::filesystem::remove_all(other);
}

}  // namespace
