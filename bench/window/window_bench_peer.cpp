// The other end of the window benchmark: a window that answers WM_COPYDATA with the byte count,
// or a bare local socket that answers each message with the same 8-byte reply.
#include <win/window.h>
#include <win/window_rects.h>

#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

LRESULT CALLBACK PeerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA) {
    auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    return static_cast<LRESULT>(cds->cbData);
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Makes one window of its own class, says it is ready with its handle, and runs its messages.
int RunWindow(const WCHAR* className, WNDPROC proc, DWORD style, int x, int y, int width, int height) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, className, u"", style, x, y, width, height, nullptr, nullptr, nullptr, nullptr);
  if (!hwnd) return 3;
  std::printf("ready %u\n", HandleToULong(hwnd));
  std::fflush(stdout);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
  return 0;
}

int ServeWindow() { return RunWindow(u"WindowBenchPeer", PeerProc, 0, -1, -1, 1, 1); }

// Tap mode: a shown window at the screen's corner that tells `notify` of each pen-down.
HWND g_notify = nullptr;

LRESULT CALLBACK TapProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) {
    PostMessageW(g_notify, WM_APP + 1, 0, lParam);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

int ServeTaps(const char* notify) {
  g_notify = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(std::strtoul(notify, nullptr, 10)));
  return RunWindow(u"WindowBenchTaps", TapProc, WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
}

bool ReadExact(int fd, void* data, size_t size) {
  auto* p = static_cast<char*>(data);
  while (size) {
    ssize_t n = read(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

int ServeSocket(const char* path) {
  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
  unlink(path);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 1) != 0) return 3;
  std::printf("ready 0\n");
  std::fflush(stdout);
  int fd = accept(listener, nullptr, nullptr);
  std::vector<char> buffer;
  for (;;) {
    uint32_t size;
    if (!ReadExact(fd, &size, sizeof size)) break;
    buffer.resize(size);
    if (size && !ReadExact(fd, buffer.data(), size)) break;
    int64_t answer = size;
    if (write(fd, &answer, sizeof answer) != sizeof answer) break;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (argc >= 2 && std::string(argv[1]) == "window") return ServeWindow();
  if (argc >= 3 && std::string(argv[1]) == "socket") return ServeSocket(argv[2]);
  if (argc >= 3 && std::string(argv[1]) == "taps") return ServeTaps(argv[2]);
  return 2;
}
