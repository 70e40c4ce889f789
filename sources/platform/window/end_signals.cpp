#include <win/end_signals.h>

#include <win/kernel.h>
#include <win/window.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <set>
#include <cerrno>
#include <thread>
#include <vector>

namespace qor::window {
namespace {

int g_wakeWrite = -1;

// Only what is safe in a signal handler: one write to the pipe. The handler is reset by the
// first signal (SA_RESETHAND), so a second one ends the process as usual.
void OnEndSignal(int signal) {
  const int saved = errno;
  const unsigned char code = static_cast<unsigned char>(signal);
  [[maybe_unused]] ssize_t written = write(g_wakeWrite, &code, 1);
  errno = saved;
}

struct OwnWindows {
  std::vector<HWND> shown;
  std::vector<HWND> hidden;
};

BOOL CALLBACK CollectOwn(HWND window, LPARAM list) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (static_cast<pid_t>(pid) != getpid()) return TRUE;
  auto* own = reinterpret_cast<OwnWindows*>(list);
  (IsWindowVisible(window) ? own->shown : own->hidden).push_back(window);
  return TRUE;
}

void CloseOnSignal(int readEnd, DWORD mainThread) {
  unsigned char code = 0;
  while (read(readEnd, &code, 1) < 0 && errno == EINTR) {
  }
  // Posted: each window's own thread closes it, as it would for a tap on its close button. A
  // program that shows nothing (a service's helper) has its hidden windows closed instead, and
  // its main thread's loop asked to end. A window shown after that (the signal came while the
  // program was starting) is closed when it shows, looked for every 200 ms.
  std::set<HWND> closed;
  for (int look = 0; look < 50; ++look) {
    OwnWindows own;
    EnumWindows(&CollectOwn, reinterpret_cast<LPARAM>(&own));
    for (HWND window : own.shown.empty() && look == 0 ? own.hidden : own.shown)
      if (closed.insert(window).second) PostMessageW(window, WM_CLOSE, 0, 0);
    if (look == 0 && own.shown.empty()) PostThreadMessageW(mainThread, WM_QUIT, 0, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

}  // namespace

void CloseOnEndSignals() {
  static std::atomic<bool> installed{false};
  if (installed.exchange(true)) return;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  g_wakeWrite = ends[1];
  std::thread(CloseOnSignal, ends[0], GetCurrentThreadId()).detach();
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

}  // namespace qor::window
