// This process's listener: one thread per process reads what other processes of the device send
// and queues it to the thread that owns the window; answers go back on the same connection.
#include "transport.h"

#include "device_state.h"
#include "local_windows.h"
#include "thread_queue.h"
#include "wire.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <poll.h>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace qor::window {
namespace {

void HandleFrame(const std::shared_ptr<Connection>& connection, Frame& frame, std::vector<unsigned char>& payload) {
  HWND hwnd = ToHwnd(frame.target);
  if (frame.kind == kInput) {
    // Only input messages travel this way; anything else a peer sends here is dropped.
    if (!IsInputMessage(frame.message)) return;
    if (auto queue = FindQueue(frame.target))
      queue->PostInput(MSG{ToHwnd(frame.window), frame.message, frame.wParam, frame.lParam, frame.time,
                           POINT{frame.x, frame.y}});
    return;
  }
  if (frame.kind == kThreadPost) {
    if (auto queue = FindQueue(frame.target))
      queue->Post(MSG{nullptr, frame.message, frame.wParam, frame.lParam, static_cast<DWORD>(NowMs()), {}});
    return;
  }
  std::shared_ptr<ThreadQueue> queue;
  if (auto window = FindLocalWindow(hwnd)) {
    std::lock_guard<std::mutex> guard(LocalLock());
    if (!window->destroying) queue = window->queue.lock();
  }
  if (frame.kind == kPost) {
    if (queue) queue->Post(MSG{hwnd, frame.message, frame.wParam, frame.lParam, static_cast<DWORD>(NowMs()), {}});
    return;
  }
  if (!queue) {
    SendReply(*connection, frame.request, 0, false);
    return;
  }
  auto message = std::make_shared<SentMessage>();
  message->hwnd = hwnd;
  message->message = frame.message;
  message->wParam = frame.wParam;
  message->lParam = frame.lParam;
  if (frame.message == WM_COPYDATA) {
    message->payload = std::move(payload);
    message->copyData.dwData = frame.dwData;
    message->copyData.cbData = static_cast<DWORD>(message->payload.size());
    message->copyData.lpData = message->payload.empty() ? nullptr : message->payload.data();
    message->lParam = reinterpret_cast<LPARAM>(&message->copyData);
  }
  message->connection = connection;
  message->request = frame.request;
  if (!queue->Send(message)) SendReply(*connection, frame.request, 0, false);
}

// What one connection has delivered so far. The listener never blocks on a connection: it takes
// what is there and comes back when poll says more arrived, so a slow or stuck peer delays
// nobody else.
struct Incoming {
  explicit Incoming(std::shared_ptr<Connection> c) : connection(std::move(c)) {}
  std::shared_ptr<Connection> connection;
  Frame header{};
  size_t headerHave = 0;
  bool haveHeader = false;
  std::vector<unsigned char> payload;
  size_t payloadHave = 0;
};

bool ReadError() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }

// A whole frame has arrived: hand it on and get ready for the next.
void Complete(Incoming& in) {
  HandleFrame(in.connection, in.header, in.payload);
  in.headerHave = 0;
  in.haveHeader = false;
  in.payload = {};
  in.payloadHave = 0;
}

// False when a header is malformed.
bool HeaderDone(Incoming& in) {
  const Frame& f = in.header;
  if (f.magic != kFrameMagic || f.payloadBytes > kMaxPayload) return false;
  if (f.kind != kSend && f.kind != kPost && f.kind != kThreadPost && f.kind != kInput) return false;
  in.haveHeader = true;
  in.payload.resize(f.payloadBytes);
  in.payloadHave = 0;
  if (f.payloadBytes == 0) Complete(in);
  return true;
}

// False when the connection is finished (closed by the peer, or it sent something malformed).
bool Pump(Incoming& in) {
  const int fd = in.connection->fd;
  for (;;) {
    // Most of a large payload goes straight where it will stay.
    size_t missing = in.haveHeader ? in.payload.size() - in.payloadHave : 0;
    if (missing >= 4096) {
      ssize_t n = recv(fd, in.payload.data() + in.payloadHave, missing, MSG_DONTWAIT);
      if (n == 0) return false;
      if (n < 0) return ReadError();
      in.payloadHave += static_cast<size_t>(n);
      if (in.payloadHave == in.payload.size()) Complete(in);
      if (static_cast<size_t>(n) < missing) return true;
      continue;
    }
    unsigned char chunk[16384];
    ssize_t n = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n == 0) return false;
    if (n < 0) return ReadError();
    size_t at = 0, got = static_cast<size_t>(n);
    while (at < got) {
      if (!in.haveHeader) {
        size_t take = std::min(sizeof(Frame) - in.headerHave, got - at);
        std::memcpy(reinterpret_cast<unsigned char*>(&in.header) + in.headerHave, chunk + at, take);
        in.headerHave += take;
        at += take;
        if (in.headerHave == sizeof(Frame) && !HeaderDone(in)) return false;
      } else {
        size_t take = std::min(in.payload.size() - in.payloadHave, got - at);
        std::memcpy(in.payload.data() + in.payloadHave, chunk + at, take);
        in.payloadHave += take;
        at += take;
        if (in.payloadHave == in.payload.size()) Complete(in);
      }
    }
    if (got < sizeof chunk) return true;
  }
}

// Whatever one peer sends (a size this process cannot hold, say) ends that connection only.
bool PumpSafely(Incoming& in) {
  try {
    return Pump(in);
  } catch (const std::exception&) {
    if (in.haveHeader && in.header.kind == kSend) SendReply(*in.connection, in.header.request, 0, false);
    return false;
  }
}

// Tells a listener to end. Whoever lets go of it last closes it, so the descriptor stays valid
// for the listener until it has seen the signal.
struct StopSignal {
  explicit StopSignal(int descriptor) : fd(descriptor) {}
  ~StopSignal() { close(fd); }
  StopSignal(const StopSignal&) = delete;
  StopSignal& operator=(const StopSignal&) = delete;
  int fd;
};

void ListenerMain(int listenFd, std::shared_ptr<StopSignal> stop) {
  const int stopFd = stop->fd;
  std::vector<Incoming> connections;
  std::vector<pollfd> fds;
  for (;;) {
    fds.assign({{stopFd, POLLIN, 0}, {listenFd, POLLIN, 0}});
    for (auto& c : connections) fds.push_back({c.connection->fd, POLLIN, 0});
    int n = poll(fds.data(), fds.size(), -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents) break;
    std::vector<Incoming> keep;
    keep.reserve(connections.size() + 1);
    for (size_t i = 0; i < connections.size(); ++i) {
      if (!fds[i + 2].revents || PumpSafely(connections[i])) keep.push_back(std::move(connections[i]));
    }
    if (fds[1].revents & POLLIN) {
      int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) keep.emplace_back(std::make_shared<Connection>(fd));
    }
    connections.swap(keep);
  }
  close(listenFd);
}

struct ListenerState {
  std::mutex lock;
  unsigned generation = 0;
  std::shared_ptr<StopSignal> stop;
  std::string socketPath;
};

ListenerState& Listener() {
  static auto* state = new ListenerState;  // the detached thread may outlive static destructors
  return *state;
}

void StopListenerLocked(ListenerState& state) {
  if (!state.stop) return;
  uint64_t one = 1;
  ssize_t n = write(state.stop->fd, &one, sizeof one);
  (void)n;
  state.stop.reset();
  if (!state.socketPath.empty()) unlink(state.socketPath.c_str());
  state.socketPath.clear();
}

void RemoveSocketAtExit() {
  auto& state = Listener();
  std::lock_guard<std::mutex> guard(state.lock);
  if (!state.socketPath.empty()) unlink(state.socketPath.c_str());
}

}  // namespace

Connection::~Connection() { close(fd); }

void EnsureListener() {
  auto& state = Listener();
  unsigned generation = CurrentGeneration();
  std::lock_guard<std::mutex> guard(state.lock);
  if (state.stop && state.generation == generation) return;
  StopListenerLocked(state);
  static bool atExitRegistered = false;
  if (!atExitRegistered) {
    atexit(RemoveSocketAtExit);
    atExitRegistered = true;
  }
  sockaddr_un address;
  socklen_t length = SocketAddress(getpid(), address);
  int listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd < 0) return;
  if (address.sun_path[0]) unlink(address.sun_path);  // left by an earlier process with our pid
  if (bind(listenFd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listenFd, 128) != 0) {
    close(listenFd);
    return;
  }
  int stopFd = eventfd(0, EFD_CLOEXEC);
  if (stopFd < 0) {
    close(listenFd);
    return;
  }
  state.stop = std::make_shared<StopSignal>(stopFd);
  std::thread(ListenerMain, listenFd, state.stop).detach();
  state.generation = generation;
  state.socketPath = address.sun_path[0] ? std::string(address.sun_path) : std::string();
}

void SendReply(Connection& connection, uint64_t request, LRESULT result, bool delivered) {
  Frame frame;
  frame.kind = kReply;
  frame.request = request;
  frame.status = delivered ? 0 : 1;
  frame.result = result;
  std::lock_guard<std::mutex> guard(connection.writeLock);
  WriteFrame(connection.fd, frame, nullptr, 0);  // a sender that went away needs no answer
}

}  // namespace qor::window
