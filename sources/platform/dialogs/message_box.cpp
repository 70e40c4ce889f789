// MessageBox: a scripted answer when a test queued one; else drawn on the screen when the
// device has a screen and the box belongs to something the user sees (an owner window, or a
// shown window of this process); else, as in the service and the receiver, logged and answered
// with its default button at once.
#include "message_box_answers.h"
#include "message_box_window.h"

#include <win/device.h>
#include <win/device_sockets.h>
#include <win/window_state.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace qor::dialogs {
namespace {

// The screen program answers on its control socket while it runs.
bool ScreenRunning() {
  const std::string path = qor::device::SocketPath(qor::device::Root(), "screen.sock").string();
  sockaddr_un address{};
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

bool ShowsWindows(HWND owner) {
  if (owner && IsWindowVisible(owner)) return true;
  for (const auto& window : qor::window_state::ReadAll())
    if (window.pid == getpid() && !window.IsChild() && (window.style & WS_VISIBLE)) return true;
  return false;
}

}  // namespace
}  // namespace qor::dialogs

int MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
  using namespace qor::dialogs;
  std::optional<int> answer = TakeScriptedAnswer(uType);
  if (!answer) {
    if (ShowsWindows(hWnd) && ScreenRunning())
      answer = ShowMessageBoxWindow(hWnd, lpText, lpCaption, uType);
    else
      answer = DefaultAnswer(uType);
  }
  LogMessageBox(lpCaption, lpText, *answer);
  return *answer;
}
