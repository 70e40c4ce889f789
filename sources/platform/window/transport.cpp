/*
 * Carries window messages between processes over local stream sockets as fixed-size frames, each
 * optionally followed by payload bytes. On the receiving side, a detached listener thread polls
 * the listening socket, a stop eventfd and every accepted connection without blocking. It
 * assembles frames per connection and hands posts and sends to the target thread's queue. On the
 * sending side, each thread caches one connection per target process and numbers its requests.
 * While a thread waits for the reply, it keeps running messages sent to it, and it parks replies
 * that belong to an outer, nested send.
 */
#include "transport.h"

#include "device_state.h"
#include "local_windows.h"
#include "thread_queue.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

namespace qor::window {
namespace {

constexpr uint32_t kFrameMagic = 0x314D5751;  // "QWM1"
// Payloads above 256 MiB are refused by both sides: the listener drops the connection, and
// RemoteSend returns NoWindow without writing.
constexpr uint32_t kMaxPayload = 256u << 20;

enum FrameKind : uint32_t { kSend = 1, kPost = 2, kThreadPost = 3, kReply = 4 };

// Written and read as raw bytes, so both processes must share this layout; with these field sizes
// and alignments it packs into 64 bytes without padding.
struct Frame {
  uint32_t magic = kFrameMagic;
  uint32_t kind = 0;
  uint64_t request = 0;
  uint32_t target = 0;  // window handle, or thread id for kThreadPost
  uint32_t message = 0;
  uint64_t wParam = 0;
  int64_t lParam = 0;
  uint64_t dwData = 0;
  uint32_t payloadBytes = 0;
  uint32_t status = 0;  // replies: 0 handled, 1 no such window
  int64_t result = 0;
};

// Blocking read that loops over partial reads and retries EINTR; returns false on end of stream or
// any other error, leaving the bytes read so far in `data`.
bool ReadExact(int fd, void* data, size_t size) {
  auto* p = static_cast<char*>(data);
  while (size) {
    ssize_t n = read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Gather-writes header and payload, resuming after partial sends; e.g. 64 header bytes plus 200
// payload bytes with sendmsg returning 100 drops the first iovec and moves the second 36 bytes on,
// leaving 164. MSG_NOSIGNAL makes a closed peer fail the write instead of raising SIGPIPE.
bool WriteFrame(int fd, const Frame& frame, const void* payload, size_t payloadBytes) {
  iovec parts[2] = {{const_cast<Frame*>(&frame), sizeof frame}, {const_cast<void*>(payload), payloadBytes}};
  int count = payloadBytes ? 2 : 1;
  iovec* iov = parts;
  while (count) {
    msghdr header{};
    header.msg_iov = iov;
    header.msg_iovlen = static_cast<size_t>(count);
    ssize_t n = sendmsg(fd, &header, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    auto left = static_cast<size_t>(n);
    while (count && left >= iov->iov_len) {
      left -= iov->iov_len;
      ++iov;
      --count;
    }
    if (count) {
      iov->iov_base = static_cast<char*>(iov->iov_base) + left;
      iov->iov_len -= left;
    }
  }
  return true;
}

// The socket of process `pid` on the current device: a file under run/sockets, or, when that
// path is too long for a socket address, an abstract name derived from it.
socklen_t SocketAddress(pid_t pid, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  auto folder = RunPath("sockets");
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::string path = (folder / std::to_string(pid)).string();
  // A path that fits is stored with its terminator and counted in the length; otherwise
  // sun_path[0] stays zero from the memset, which makes the name abstract, and the length covers
  // only the name's bytes.
  if (path.size() < sizeof address.sun_path) {
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
  }
  std::string name = "qor-window-" + std::to_string(std::hash<std::string>{}(folder.string())) + "-" +
                     std::to_string(pid);
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

// ---- receiving ------------------------------------------------------------------------------

void HandleFrame(const std::shared_ptr<Connection>& connection, Frame& frame, std::vector<unsigned char>& payload) {
  // Thread posts go straight to the queue with that thread id; window frames find the window's
  // queue, treating a window being destroyed as gone. Posts with no queue are dropped silently,
  // while sends always get a reply so the sender stops waiting.
  HWND hwnd = ToHwnd(frame.target);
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
  // The bytes move into the SentMessage, and lParam points at copyData inside that same object, so
  // the pointer stays valid as long as the message is held.
  if (frame.message == WM_COPYDATA) {
    message->payload = std::move(payload);
    message->copyData.dwData = frame.dwData;
    message->copyData.cbData = static_cast<DWORD>(message->payload.size());
    message->copyData.lpData = message->payload.empty() ? nullptr : message->payload.data();
    message->lParam = reinterpret_cast<LPARAM>(&message->copyData);
  }
  message->connection = connection;
  message->request = frame.request;
  // Send refuses once the thread has ended or its queue is full; the sender is then told no window
  // handled it.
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

// True means the connection is still usable (nothing more to read right now, or interrupted); any
// other error ends it.
bool ReadError() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }

// A whole frame has arrived: hand it on and get ready for the next.
void Complete(Incoming& in) {
  // HandleFrame may move the payload out; assigning {} afterwards also frees a buffer that was not
  // moved.
  HandleFrame(in.connection, in.header, in.payload);
  in.headerHave = 0;
  in.haveHeader = false;
  in.payload = {};
  in.payloadHave = 0;
}

// False when a header is malformed.
bool HeaderDone(Incoming& in) {
  const Frame& f = in.header;
  // Only the three frame kinds the listener handles are accepted; replies travel only on the
  // sender's own connection. A header with no payload completes at once.
  if (f.magic != kFrameMagic || f.payloadBytes > kMaxPayload) return false;
  if (f.kind != kSend && f.kind != kPost && f.kind != kThreadPost) return false;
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
      // A short read means the socket had no more for now, so polling resumes.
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
    // A full chunk may mean more is waiting; a short one means the socket is empty.
    if (got < sizeof chunk) return true;
  }
}

// Whatever one peer sends (a size this process cannot hold, say) ends that connection only.
bool PumpSafely(Incoming& in) {
  // E.g. a header asking for a payload that resize cannot allocate. A pending send is answered as
  // not delivered before the connection is dropped, so its sender does not wait forever.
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

// fds holds the stop descriptor at 0, the listening socket at 1, and connections[i] at i + 2.
// Connections not kept are released here, and their descriptor closes once no SentMessage holds
// them. A newly accepted connection is polled from the next round on. Holding `stop` keeps the
// eventfd open while this loop uses it.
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
    // Any event on the stop descriptor, including an error, ends the listener.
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

// `generation` records the CurrentGeneration the running listener was started for; socketPath is
// empty for abstract names, which have no file to remove.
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

// Wakes the listener through its eventfd and drops this side's reference, so the listener closes
// the descriptor when it finishes; the socket file is removed at once so new connects fail.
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

// ---- sending --------------------------------------------------------------------------------

struct OutConnection {
  explicit OutConnection(int descriptor) : fd(descriptor) {}
  ~OutConnection() { close(fd); }
  int fd;
  bool broken = false;
};

// Thread-local, so cached connections, request numbers, pending requests and early answers all
// belong to one sending thread.
struct Outgoing {
  unsigned generation = 0;
  std::unordered_map<pid_t, std::shared_ptr<OutConnection>> connections;
  uint64_t nextRequest = 0;
  std::unordered_set<uint64_t> pending;
  // Answers that arrived while a nested send waited on the same connection.
  std::unordered_map<uint64_t, Frame> early;
};

thread_local Outgoing t_out;

// A change of generation discards every cached connection. A broken or missing connection is
// replaced by a fresh connect, and a failed connect also removes any stale entry.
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

// Removes the map entry only if it is still this connection, so a newer one for the same pid is
// kept.
void Forget(pid_t pid, const std::shared_ptr<OutConnection>& connection) {
  connection->broken = true;
  auto it = t_out.connections.find(pid);
  if (it != t_out.connections.end() && it->second == connection) t_out.connections.erase(it);
}

// Writes a frame, reconnecting once when a cached connection turns out to be closed.
std::shared_ptr<OutConnection> Deliver(pid_t pid, const Frame& frame, const void* payload, size_t bytes) {
  // A cached connection that fails to write is forgotten and a new one tried once; a failed
  // connect ends it at once.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto connection = ConnectTo(pid);
    if (!connection) return nullptr;
    if (WriteFrame(connection->fd, frame, payload, bytes)) return connection;
    Forget(pid, connection);
  }
  return nullptr;
}

}  // namespace

Connection::~Connection() { close(fd); }

void EnsureListener() {
  auto& state = Listener();
  unsigned generation = CurrentGeneration();
  std::lock_guard<std::mutex> guard(state.lock);
  // Already running for the current generation; otherwise any old listener is stopped before a new
  // socket is bound.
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
  // Only a filesystem path is unlinked; abstract names start with a zero byte.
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
  // The thread gets its own reference to the stop signal, so the eventfd outlives a later
  // StopListenerLocked until the listener has seen it.
  std::thread(ListenerMain, listenFd, state.stop).detach();
  state.generation = generation;
  state.socketPath = address.sun_path[0] ? std::string(address.sun_path) : std::string();
}

// writeLock serialises replies from different threads answering on the same connection; status 1
// tells the sender no window handled it.
void SendReply(Connection& connection, uint64_t request, LRESULT result, bool delivered) {
  Frame frame;
  frame.kind = kReply;
  frame.request = request;
  frame.status = delivered ? 0 : 1;
  frame.result = result;
  std::lock_guard<std::mutex> guard(connection.writeLock);
  WriteFrame(connection.fd, frame, nullptr, 0);  // a sender that went away needs no answer
}

// Returns NoWindow when the frame cannot be written, the peer reports no window, or the connection
// breaks. Returns TimedOut at the deadline and Answered with the peer's result otherwise.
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
    // The sender's pointer means nothing to the peer; the bytes travel as the payload, and the
    // receiver rebuilds lParam.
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
    // A nested send on this thread may have read this request's reply first. E.g. request 5 waits,
    // a sent message handled meanwhile sends request 6 on the same connection and reads 5's
    // answer, which is parked in `early` for this loop to find.
    auto early = t_out.early.find(request);
    if (early != t_out.early.end()) {
      Frame answer = early->second;
      t_out.early.erase(early);
      t_out.pending.erase(request);
      *result = answer.status == 0 ? static_cast<LRESULT>(answer.result) : 0;
      return answer.status == 0 ? RemoteResult::Answered : RemoteResult::NoWindow;
    }
    if (connection->broken) break;
    // The done check makes the wait end as soon as a nested send parks this reply or breaks the
    // connection, instead of waiting for more bytes.
    WaitEnd end = WaitHandlingSent(
        queue, [&] { return connection->broken || t_out.early.count(request) != 0; }, connection->fd, deadline);
    if (end == WaitEnd::TimedOut) {
      t_out.pending.erase(request);
      return RemoteResult::TimedOut;
    }
    // Done loops back to check `early` and `broken`; only FdReady has bytes to read.
    if (end != WaitEnd::FdReady) continue;
    Frame answer;
    // Blocks until a whole 64-byte reply arrives; a short read or a frame that is not a reply ends
    // the connection.
    if (!ReadExact(connection->fd, &answer, sizeof answer) || answer.magic != kFrameMagic || answer.kind != kReply) {
      Forget(pid, connection);  // the receiving process ended
      break;
    }
    if (answer.request == request) {
      t_out.pending.erase(request);
      *result = answer.status == 0 ? static_cast<LRESULT>(answer.result) : 0;
      return answer.status == 0 ? RemoteResult::Answered : RemoteResult::NoWindow;
    }
    // Answers for other sends still pending on this thread are parked; ones no longer pending are
    // discarded.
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

// True for messages whose parameters point into the caller's memory: a fixed set of window
// messages plus two numeric ranges of control messages.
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

}  // namespace qor::window
