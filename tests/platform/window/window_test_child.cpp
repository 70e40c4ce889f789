// A second process for the window tests: serves a window that answers the tests' messages,
// prints the ids it gets for registered message names, or makes and destroys windows quickly.
#include <win/class_messages.h>
#include <win/controls.h>
#include <win/kernel.h>
#include <win/window.h>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "raw_peer.h"
#include "window_test_protocol.h"

namespace {

UINT g_broadcast = 0;
bool g_serving = false;
bool g_flushed = false;
std::set<UINT> g_probed;
LRESULT g_counted = 0;
WPARAM g_lastCounted = 0;
LRESULT g_lastCopyData = -1;
useconds_t g_countTakesUs = 0;  // serve-slow: each kCount takes this long

LRESULT CALLBACK ServeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace qor::test::protocol;
  if (g_serving && (wParam == kProbeMark || static_cast<uint64_t>(lParam) == kProbeMark)) {
    g_probed.insert(message);
    return kProbeAnswer;
  }
  if (message == kProbeFlush) {
    g_flushed = true;
    return 0;
  }
  if (message == kCount) {
    if (g_countTakesUs) usleep(g_countTakesUs);
    if (g_counted >= 0) g_counted = wParam > g_lastCounted ? g_counted + 1 : -1;
    g_lastCounted = wParam;
    return 0;
  }
  if (message == kCounted) return g_counted;
  if (message == kLastCopyData) return g_lastCopyData;
  if (message == kProbeSeen) return g_flushed ? LRESULT{g_probed.count(static_cast<UINT>(wParam)) != 0} : -1;
  if (message == g_broadcast && g_broadcast) {
    PostMessageW(reinterpret_cast<HWND>(wParam), kBroadcastSeen, static_cast<WPARAM>(lParam), getpid());
    return 0;
  }
  // Stands in for a list view, tree view or tab control: any of their messages handed to it is
  // answered 7.
  if (message >= 0x1000 && message < 0x1400) return 7;
  switch (message) {
    case WM_COPYDATA: {
      auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      auto* bytes = static_cast<const unsigned char*>(cds->lpData);
      if (cds->dwData == kEchoReversed) {
        std::vector<unsigned char> reversed(bytes, bytes + cds->cbData);
        std::reverse(reversed.begin(), reversed.end());
        COPYDATASTRUCT back{kReversedReply, static_cast<DWORD>(reversed.size()), reversed.data()};
        SendMessageW(reinterpret_cast<HWND>(wParam), WM_COPYDATA, reinterpret_cast<WPARAM>(hwnd),
                     reinterpret_cast<LPARAM>(&back));
      }
      g_lastCopyData = static_cast<LRESULT>(Fnv1a(bytes, cds->cbData));
      return g_lastCopyData;
    }
    case kAskBack:
      return SendMessageW(reinterpret_cast<HWND>(wParam), kAnswerBack, static_cast<WPARAM>(lParam), 0) + 1;
    case kStartStorm: {
      LPARAM good = 0;
      for (LPARAM i = 0; i < lParam; ++i)
        if (SendMessageW(reinterpret_cast<HWND>(wParam), kAnswerBack, static_cast<WPARAM>(i), 0) == i + 1) ++good;
      PostMessageW(reinterpret_cast<HWND>(wParam), kStormDone, 0, good);
      return 0;
    }
    case kDouble:
      return static_cast<LRESULT>(wParam * 2);
    case kHang:
      std::printf("hung\n");  // the test may wait for this
      std::fflush(stdout);
      for (;;) pause();
    case kInSend:
      return InSendMessage();
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

std::u16string Wide(const char* text) { return std::u16string(text, text + std::strlen(text)); }

int Serve(const char* className, bool declaring = false) {
  using namespace qor::test::protocol;
  g_broadcast = RegisterWindowMessageW(kBroadcastName);
  auto name = Wide(className);
  WNDCLASSW wc{};
  wc.lpfnWndProc = ServeProc;
  wc.lpszClassName = name.c_str();
  if (!RegisterClassW(&wc)) return 3;
  const CLASSMESSAGEKIND kinds[] = {{kOwnPointer, CMK_POINTERS}, {kOwnPointerUnlessZero, CMK_POINTER_UNLESS_ZERO}};
  if (declaring && !DeclareClassMessages(name.c_str(), kinds, 2)) return 5;
  HWND hwnd = CreateWindowExW(0, name.c_str(), u"child", 0, -1, -1, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (!hwnd) return 4;
  g_serving = true;
  std::printf("ready %u\n", HandleToULong(hwnd));
  std::fflush(stdout);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// Creates and destroys `count` windows of `className` one after another, printing each handle
// while it lives, while a second thread keeps showing and hiding whichever window is current,
// so that the window's record is being written while the window goes. Then stays, answering.
int Churn(const char* className, int count) {
  auto name = Wide(className);
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = name.c_str();
  if (!RegisterClassW(&wc)) return 3;
  std::atomic<HWND> current{nullptr};
  std::atomic<bool> stop{false};
  std::atomic<bool> stopped{false};
  std::thread toggler([&] {
    while (!stop) {
      HWND hwnd = current.load();
      if (!hwnd) continue;
      ShowWindow(hwnd, SW_SHOW);
      ShowWindow(hwnd, SW_HIDE);
    }
    stopped = true;
  });
  for (int i = 0; i < count; ++i) {
    HWND hwnd = CreateWindowExW(0, name.c_str(), u"churn", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                nullptr);
    if (!hwnd) return 4;
    current = hwnd;
    std::printf("window %u\n", HandleToULong(hwnd));
    std::fflush(stdout);
    for (int k = 0; k < 3; ++k) {
      Pump();
      usleep(300);
    }
    DestroyWindow(hwnd);
    current = nullptr;
  }
  stop = true;
  // The toggler may be waiting for this thread to handle what it sent.
  while (!stopped) Pump();
  toggler.join();
  std::printf("done\n");
  std::fflush(stdout);
  for (;;) {
    Pump();
    usleep(1000);
  }
}

// Posts kCount 1..count to the window, says how many were taken (and the error of the first
// refused, 0 when none was), and ends at once, as a short program that posts and ends does:
// `how` is "return" (from main), "_exit" or "ExitProcess". What the platform says on its way
// out goes with the output.
int PostAndEnd(HWND target, int count, const std::string& how) {
  dup2(STDOUT_FILENO, STDERR_FILENO);
  int taken = 0;
  DWORD error = 0;
  for (int i = 1; i <= count; ++i) {
    if (PostMessageW(target, qor::test::protocol::kCount, static_cast<WPARAM>(i), 0)) {
      ++taken;
    } else if (!error) {
      error = GetLastError();
    }
  }
  std::printf("posted %d error %u\n", taken, error);
  std::fflush(stdout);
  if (how == "_exit") _exit(0);
  if (how == "ExitProcess") ExitProcess(0);
  return 0;
}

// Leaves `count` connections to the socket at `path` open, each made by a child that connects
// and ends at once (this process keeps the socket the child connected). Says "opened N".
int FloodFromChildren(const char* path, int count) {
  std::vector<int> fds;
  for (int i = 0; i < count; ++i) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
    const pid_t child = fork();
    if (child == 0) _exit(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? 0 : 1);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return 5;
    fds.push_back(fd);
  }
  std::printf("opened %d\n", count);
  std::fflush(stdout);
  for (;;) pause();
}

// A peer that holds `count` connections to the socket at `path`, each (when `announce` is not
// 0) a sent WM_COPYDATA of `announce` bytes of which only `send` ever come. Says "opened N",
// then "closed K" each time the receiver has closed one more of them (K in all).
int HoldConnections(const char* path, int count, uint32_t announce, size_t send) {
  signal(SIGPIPE, SIG_IGN);
  std::vector<int> fds;
  int closed = 0;
  const std::vector<unsigned char> bytes(send, 0x5A);
  for (int i = 0; i < count; ++i) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 5;
    std::vector<unsigned char> frame;
    if (announce) {
      frame = qor::test::RawFrame{1, 1, 0, WM_COPYDATA, 0, 0, 0, announce}.Bytes();
      frame.insert(frame.end(), bytes.begin(), bytes.end());
    }
    if (qor::test::WriteAll(fd, frame)) {
      fds.push_back(fd);
    } else {
      close(fd);
      ++closed;
    }
  }
  std::printf("opened %d\n", count);
  if (closed) std::printf("closed %d\n", closed);
  std::fflush(stdout);
  while (!fds.empty()) {
    std::vector<pollfd> watched;
    for (int fd : fds) watched.push_back({fd, POLLIN, 0});
    if (poll(watched.data(), watched.size(), -1) < 0) continue;
    std::vector<int> open;
    for (const pollfd& p : watched) {
      char byte;
      if (p.revents && recv(p.fd, &byte, 1, MSG_DONTWAIT) <= 0) {
        close(p.fd);
        ++closed;
      } else {
        open.push_back(p.fd);
      }
    }
    if (open.size() != fds.size()) {
      std::printf("closed %d\n", closed);
      std::fflush(stdout);
    }
    fds.swap(open);
  }
  for (;;) pause();
}

}  // namespace

int main(int argc, char** argv) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive the test
  if (argc >= 3 && std::string(argv[1]) == "serve") return Serve(argv[2]);
  if (argc >= 3 && std::string(argv[1]) == "serve-declaring") return Serve(argv[2], true);
  // As serve, with what the platform says going with the output.
  if (argc >= 3 && std::string(argv[1]) == "serve-said") {
    dup2(STDOUT_FILENO, STDERR_FILENO);
    return Serve(argv[2]);
  }
  if (argc >= 4 && std::string(argv[1]) == "churn") return Churn(argv[2], std::atoi(argv[3]));
  // Another process's send with made-up numbers: says what the window answered.
  if (argc >= 6 && std::string(argv[1]) == "send") {
    const LRESULT result = SendMessageW(reinterpret_cast<HWND>(std::stoul(argv[2])), std::stoul(argv[3]),
                                        std::stoull(argv[4]), static_cast<LPARAM>(std::stoull(argv[5])));
    std::printf("result %lld\n", static_cast<long long>(result));
    return 0;
  }
  // As serve, with each kCount taking 2 ms: a peer that reads its posts slowly.
  if (argc >= 3 && std::string(argv[1]) == "serve-slow") {
    g_countTakesUs = 2000;
    return Serve(argv[2]);
  }
  if (argc >= 4 && std::string(argv[1]) == "post")
    return PostAndEnd(reinterpret_cast<HWND>(std::stoul(argv[2])), std::atoi(argv[3]), argc >= 5 ? argv[4] : "return");
  if (argc >= 4 && std::string(argv[1]) == "flood-children") return FloodFromChildren(argv[2], std::atoi(argv[3]));
  if (argc >= 6 && std::string(argv[1]) == "hold")
    return HoldConnections(argv[2], std::atoi(argv[3]), static_cast<uint32_t>(std::stoul(argv[4])),
                           std::stoul(argv[5]));
  if (argc >= 2 && std::string(argv[1]) == "register") {
    for (int i = 2; i < argc; ++i) std::printf("%u\n", RegisterWindowMessageW(Wide(argv[i]).c_str()));
    return 0;
  }
  if (argc >= 2 && std::string(argv[1]) == "blink") {
    std::printf("%u\n", GetCaretBlinkTime());
    return 0;
  }
  return 2;
}
