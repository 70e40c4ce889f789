// Sending to windows of other processes: one connection per sending thread and target process;
// the sender waits on it for the answer while it runs messages sent to its own windows.
#include "transport.h"

#include "device_state.h"
#include "local_windows.h"
#include "thread_queue.h"
#include "wire.h"

#include <cerrno>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace qor::window {
namespace {

struct OutConnection {
  explicit OutConnection(int descriptor) : fd(descriptor) {}
  ~OutConnection() { close(fd); }
  int fd;
  bool broken = false;
};

struct Outgoing {
  unsigned generation = 0;
  std::unordered_map<pid_t, std::shared_ptr<OutConnection>> connections;
  uint64_t nextRequest = 0;
  std::unordered_set<uint64_t> pending;
  // Answers that arrived while a nested send waited on the same connection.
  std::unordered_map<uint64_t, Frame> early;
};

thread_local Outgoing t_out;

std::shared_ptr<OutConnection> ConnectTo(pid_t pid) {
  unsigned generation = CurrentGeneration();
  if (t_out.generation != generation) {
    t_out.connections.clear();
    t_out.generation = generation;
  }
  auto it = t_out.connections.find(pid);
  if (it != t_out.connections.end() && !it->second->broken) return it->second;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  sockaddr_un address;
  socklen_t length = SocketAddress(pid, address);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
    close(fd);
    t_out.connections.erase(pid);
    return nullptr;
  }
  auto connection = std::make_shared<OutConnection>(fd);
  t_out.connections[pid] = connection;
  return connection;
}

void Forget(pid_t pid, const std::shared_ptr<OutConnection>& connection) {
  connection->broken = true;
  auto it = t_out.connections.find(pid);
  if (it != t_out.connections.end() && it->second == connection) t_out.connections.erase(it);
}

// Writes a frame, reconnecting once when a cached connection turns out to be closed.
std::shared_ptr<OutConnection> Deliver(pid_t pid, const Frame& frame, const void* payload, size_t bytes) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto connection = ConnectTo(pid);
    if (!connection) return nullptr;
    if (WriteFrame(connection->fd, frame, payload, bytes)) return connection;
    Forget(pid, connection);
  }
  return nullptr;
}

}  // namespace

RemoteResult RemoteSend(pid_t pid, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                        const COPYDATASTRUCT* copyData, UINT timeoutMs, LRESULT* result) {
  *result = 0;
  ThreadQueue& queue = CurrentQueue();
  Frame frame;
  frame.kind = kSend;
  frame.request = ++t_out.nextRequest;
  frame.target = FromHwnd(hwnd);
  frame.message = message;
  frame.wParam = wParam;
  frame.lParam = lParam;
  const void* payload = nullptr;
  if (copyData) {
    frame.lParam = 0;
    frame.dwData = copyData->dwData;
    frame.payloadBytes = copyData->lpData ? copyData->cbData : 0;
    payload = copyData->lpData;
    if (frame.payloadBytes > kMaxPayload) return RemoteResult::NoWindow;
  }
  auto connection = Deliver(pid, frame, payload, frame.payloadBytes);
  if (!connection) return RemoteResult::NoWindow;

  const uint64_t request = frame.request;
  t_out.pending.insert(request);
  const uint64_t deadline = timeoutMs ? NowMs() + timeoutMs : 0;
  for (;;) {
    auto early = t_out.early.find(request);
    if (early != t_out.early.end()) {
      Frame answer = early->second;
      t_out.early.erase(early);
      t_out.pending.erase(request);
      *result = answer.status == 0 ? static_cast<LRESULT>(answer.result) : 0;
      return answer.status == 0 ? RemoteResult::Answered : RemoteResult::NoWindow;
    }
    if (connection->broken) break;
    WaitEnd end = WaitHandlingSent(
        queue, [&] { return connection->broken || t_out.early.count(request) != 0; }, connection->fd, deadline);
    if (end == WaitEnd::TimedOut) {
      t_out.pending.erase(request);
      return RemoteResult::TimedOut;
    }
    if (end != WaitEnd::FdReady) continue;
    Frame answer;
    if (!ReadExact(connection->fd, &answer, sizeof answer) || answer.magic != kFrameMagic || answer.kind != kReply) {
      Forget(pid, connection);  // the receiving process ended
      break;
    }
    if (answer.request == request) {
      t_out.pending.erase(request);
      *result = answer.status == 0 ? static_cast<LRESULT>(answer.result) : 0;
      return answer.status == 0 ? RemoteResult::Answered : RemoteResult::NoWindow;
    }
    if (t_out.pending.count(answer.request)) t_out.early[answer.request] = answer;
    // Anything else answers a send that already timed out.
  }
  t_out.pending.erase(request);
  return RemoteResult::NoWindow;
}

bool RemotePost(pid_t pid, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Frame frame;
  frame.kind = kPost;
  frame.target = FromHwnd(hwnd);
  frame.message = message;
  frame.wParam = wParam;
  frame.lParam = lParam;
  return Deliver(pid, frame, nullptr, 0) != nullptr;
}

bool RemotePostThread(pid_t pid, DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  Frame frame;
  frame.kind = kThreadPost;
  frame.target = threadId;
  frame.message = message;
  frame.wParam = wParam;
  frame.lParam = lParam;
  return Deliver(pid, frame, nullptr, 0) != nullptr;
}

bool CarriesPointer(UINT message, LPARAM lParam) {
  // A setting change may name its section by a string, or carry nothing at all.
  if (message == WM_SETTINGCHANGE) return lParam != 0;
  switch (message) {
    case WM_CREATE:
    case WM_NCCREATE:
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETMINMAXINFO:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_NOTIFY:
    case WM_HELP:
    case WM_STYLECHANGING:
    case WM_STYLECHANGED:
    case WM_NCCALCSIZE:
      return true;
    default:
      break;
  }
  // Edit, combo box and list box messages mostly carry text or structures.
  return (message >= 0x00B0 && message <= 0x00FF) || (message >= 0x0140 && message <= 0x01FF);
}

bool RemoteInput(pid_t pid, DWORD threadId, const MSG& msg) {
  Frame frame;
  frame.kind = kInput;
  frame.target = threadId;
  frame.window = FromHwnd(msg.hwnd);
  frame.message = msg.message;
  frame.wParam = msg.wParam;
  frame.lParam = msg.lParam;
  frame.time = msg.time;
  frame.x = msg.pt.x;
  frame.y = msg.pt.y;
  return Deliver(pid, frame, nullptr, 0) != nullptr;
}

}  // namespace qor::window
