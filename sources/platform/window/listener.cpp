// This process's listener: one thread per process reads what other processes of the device send
// and queues it to the thread that owns the window; answers go back on the same connection.
#include "transport.h"

#include "class_messages.h"
#include "device_state.h"
#include "frame_reader.h"
#include "payload_budget.h"
#include "shared_counters.h"
#include "local_windows.h"
#include "thread_queue.h"
#include "wire.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>

namespace qor::window {
namespace {

// Connections one peer process may keep open to this one: a process keeps one per thread that
// sends here and one for its posts. More from it are closed at once, so a process that floods
// this one with connections loses only its own.
constexpr size_t kMostPerPeer = 32;
// Connections kept in all. When they are taken, a newcomer holding fewer than the peer holding
// most takes the place of that peer's longest quiet one: many flooding processes together still
// shut nobody else out.
constexpr size_t kMostConnections = 512;
// Bytes held for frames not yet whole, in all and for one peer process (one frame of the largest
// size a peer may send).
constexpr size_t kMostUnfinishedBytes = 2 * size_t{kMaxPayload};
constexpr size_t kMostUnfinishedPerPeer = kMaxPayload;

void HandleFrame(const std::shared_ptr<Connection>& connection, Frame& frame, PayloadBytes& payload) {
  if (!AcceptableFromPeer(frame)) {
    // Never handed on with a pointer into another process's memory.
    if (frame.kind == kSend) SendReply(*connection, frame.request, 0, false);
    return;
  }
  HWND hwnd = ToHwnd(frame.target);
  if (frame.kind == kInput) {
    auto queue = FindQueue(frame.target);
    // The modifier bits only (Shift, Ctrl, Alt): whatever else a peer sets means nothing.
    if (!queue || !queue->PostInput(MSG{ToHwnd(frame.window), frame.message, frame.wParam, frame.lParam, frame.time,
                                        POINT{frame.x, frame.y}},
                                    static_cast<uint32_t>(frame.dwData) & 7u))
      CountInputDone(1);  // nobody will handle it
    return;
  }
  if (frame.kind == kThreadPost) {
    if (auto queue = FindQueue(frame.target))
      queue->Post(MSG{nullptr, frame.message, frame.wParam, frame.lParam, static_cast<DWORD>(NowMs()), {}});
    return;
  }
  std::shared_ptr<ThreadQueue> queue;
  bool refused = false;
  if (auto window = FindLocalWindow(hwnd)) {
    std::lock_guard<std::mutex> guard(LocalLock());
    if (!window->destroying) queue = window->queue.lock();
    // The window's class knows which of its own messages point into the sender's memory.
    refused = window->windowClass && frame.message != WM_COPYDATA &&
              ClassRefusesFromPeer(*window->windowClass, frame.message, static_cast<LPARAM>(frame.lParam));
  }
  if (refused) {
    if (frame.kind == kSend) SendReply(*connection, frame.request, 0, false);
    return;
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

// One connection and what it has delivered so far. The listener never blocks on a connection:
// it takes what is there and comes back when poll says more arrived, so a slow or stuck peer
// delays nobody else.
struct Incoming {
  Incoming(std::shared_ptr<Connection> c, const std::shared_ptr<PayloadBudget>& budget, pid_t peer)
      : connection(std::move(c)),
        share(std::make_unique<PayloadShare>(budget, peer)),
        reader(std::make_unique<FrameReader>(
            [connection = connection](Frame& frame, PayloadBytes& payload) {
              HandleFrame(connection, frame, payload);
            },
            [share = share.get()](size_t bytes) { return share->Hold(bytes); })),
        lastHeard(NowMs()) {}
  std::shared_ptr<Connection> connection;
  std::unique_ptr<PayloadShare> share;
  std::unique_ptr<FrameReader> reader;  // after the share, which it uses until it goes
  uint64_t lastHeard;  // when the peer last sent anything on it
};

bool ReadError() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }

// A read between payloads, which may bring the descriptor of a memory file with a header: each
// one is given to the reader before the bytes it came with. Anything but that, or more of them
// than a peer ever sends at once, clears *sound (descriptors are closed, never kept).
ssize_t ReceiveWithDescriptors(int fd, unsigned char* buffer, size_t size, FrameReader& reader, bool* sound) {
  iovec part{buffer, size};
  alignas(cmsghdr) unsigned char control[CMSG_SPACE(2 * sizeof(int))];
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  const ssize_t n = recvmsg(fd, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
  if (n < 0) return n;
  if (message.msg_flags & MSG_CTRUNC) *sound = false;
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) {
      *sound = false;
      continue;
    }
    const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (size_t i = 0; i < count; ++i) {
      int received;
      std::memcpy(&received, CMSG_DATA(c) + i * sizeof(int), sizeof(int));
      if (!*sound)
        close(received);
      else if (!reader.TakeDescriptor(received))
        *sound = false;  // the reader closed it
    }
  }
  return n;
}

// False when the connection is finished (closed by the peer, or it sent something malformed).
bool Pump(Incoming& in) {
  const int fd = in.connection->fd;
  FrameReader& reader = *in.reader;
  in.lastHeard = NowMs();
  in.share->Progressed(in.lastHeard);
  for (;;) {
    // Most of a large payload goes straight where it will stay, in slices the reader gives out
    // in proportion to what the peer has really sent: what came before, or what waits in the
    // socket now.
    if (reader.PayloadMissing() >= 4096) {
      int waiting = 0;
      if (ioctl(fd, FIONREAD, &waiting) != 0 || waiting < 0) waiting = 0;
      const std::span<unsigned char> room = reader.PayloadRoom(reader.PayloadMissing(), static_cast<size_t>(waiting));
      if (room.empty()) return false;  // more than it may hold
      ssize_t n = recv(fd, room.data(), room.size(), MSG_DONTWAIT);
      reader.CommitPayload(n > 0 ? static_cast<size_t>(n) : 0);
      if (n == 0) return false;
      if (n < 0) return ReadError();
      if (static_cast<size_t>(n) < room.size()) return true;
      continue;
    }
    unsigned char chunk[16384];
    bool descriptorsSound = true;
    ssize_t n = ReceiveWithDescriptors(fd, chunk, sizeof chunk, reader, &descriptorsSound);
    if (!descriptorsSound) return false;
    if (n == 0) return false;
    if (n < 0) return ReadError();
    if (!reader.Feed(chunk, static_cast<size_t>(n))) return false;
    if (static_cast<size_t>(n) < sizeof chunk) return true;
  }
}

// Whatever one peer sends (a size this process cannot hold, say) ends that connection only.
bool PumpSafely(Incoming& in) {
  try {
    return Pump(in);
  } catch (const std::exception&) {
    const Frame* pending = in.reader->Pending();
    if (pending && pending->kind == kSend) SendReply(*in.connection, pending->request, 0, false);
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

// The peer process at the other end, or 0 when it is not of this user.
pid_t PeerProcess(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer) return 0;
  return peer.uid == geteuid() ? peer.pid : 0;
}

size_t HeldBy(const std::vector<Incoming>& connections, pid_t peer) {
  return static_cast<size_t>(std::count_if(connections.begin(), connections.end(),
                                           [peer](const Incoming& in) { return in.share->Peer() == peer; }));
}

// Whether a new connection from `peer` is kept: within its own cap, and when all places are
// taken, in the place of the longest quiet connection of the peer that holds most, if that peer
// holds more than this one would.
bool Admit(std::vector<Incoming>& connections, pid_t peer) {
  const size_t own = HeldBy(connections, peer);
  if (own >= kMostPerPeer) return false;
  if (connections.size() < kMostConnections) return true;
  pid_t greediest = 0;
  size_t most = 0;
  for (const Incoming& in : connections) {
    const size_t held = HeldBy(connections, in.share->Peer());
    if (held > most) {
      most = held;
      greediest = in.share->Peer();
    }
  }
  if (most <= own + 1) return false;
  auto quietest = connections.end();
  for (auto it = connections.begin(); it != connections.end(); ++it)
    if (it->share->Peer() == greediest && (quietest == connections.end() || it->lastHeard < quietest->lastHeard))
      quietest = it;
  connections.erase(quietest);
  return true;
}

void ListenerMain(int listenFd, std::shared_ptr<StopSignal> stop) {
  pthread_setname_np(pthread_self(), "qor-listener");  // told apart from the program's threads
  const int stopFd = stop->fd;
  auto budget = std::make_shared<PayloadBudget>(kMostUnfinishedBytes, kMostUnfinishedPerPeer);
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
    // Frames cut off to make room for another connection's end their connections.
    std::erase_if(keep, [](const Incoming& in) { return in.share->CutOff(); });
    if (fds[1].revents & POLLIN) {
      int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      // Only processes of this user speak to a device process, and each only so many times at once.
      const pid_t peer = fd >= 0 ? PeerProcess(fd) : 0;
      if (fd >= 0 && (peer == 0 || !Admit(keep, peer))) {
        close(fd);
        fd = -1;
      }
      if (fd >= 0) keep.emplace_back(std::make_shared<Connection>(fd), budget, peer);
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
  // A program made to end while one of its threads is stuck holding the lock leaves the socket
  // to the next start's clean-up rather than wait for it.
  std::unique_lock<std::mutex> guard(state.lock, std::try_to_lock);
  if (guard.owns_lock() && !state.socketPath.empty()) unlink(state.socketPath.c_str());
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
    at_quick_exit(RemoveSocketAtExit);
    atExitRegistered = true;
  }
  sockaddr_un address;
  socklen_t length = SocketAddress(getpid(), address);
  if (length == 0) return;
  int listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd < 0) return;
  unlink(address.sun_path);  // left by an earlier process with our pid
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
  state.socketPath = address.sun_path;
}

void SendReply(Connection& connection, uint64_t request, LRESULT result, bool delivered) {
  Frame frame;
  frame.kind = kReply;
  frame.request = request;
  frame.status = delivered ? 0 : 1;
  frame.result = result;
  std::lock_guard<std::mutex> guard(connection.writeLock);
  // A window thread never waits for a peer to read. A sender that went away needs no answer;
  // one that leaves its answers unread (it gave up waiting) has its connection ended, and a
  // reply never goes out in part.
  if (!WriteFrameNow(connection.fd, frame)) shutdown(connection.fd, SHUT_RDWR);
}

}  // namespace qor::window
