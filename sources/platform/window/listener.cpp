// This process's listener: one thread per process reads what other processes of the device send
// and queues it to the thread that owns the window; answers go back on the same connection.
#include "transport.h"

#include "class_messages.h"
#include "device_state.h"
#include "frame_reader.h"
#include "payload_budget.h"
#include "post_pipes.h"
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
#include <unordered_map>
#include <unistd.h>

namespace qor::window {
namespace {

// Connections one peer process may keep open to this one: a process keeps one per thread that
// sends here (its posts go through a pipe). Past that its own idle ones give way, so a process
// that floods this one with connections loses only its own.
constexpr size_t kMostPerPeer = 32;
// Connections kept in all (see Admit for who gives way when they are taken).
constexpr size_t kMostConnections = 512;
// Bytes held for frames not yet whole, in all and for one peer process (one frame of the largest
// size a peer may send).
constexpr size_t kMostUnfinishedBytes = 2 * size_t{kMaxPayload};
constexpr size_t kMostUnfinishedPerPeer = kMaxPayload;

void WriteReply(Connection& connection, uint64_t request, ReplyStatus status, LRESULT result) {
  Frame frame;
  frame.kind = kReply;
  frame.request = request;
  frame.status = status;
  frame.result = result;
  std::lock_guard<std::mutex> guard(connection.writeLock);
  // A window thread never waits for a peer to read. A sender that went away needs no answer;
  // one that leaves its answers unread (it gave up waiting) has its connection ended, and a
  // reply never goes out in part.
  if (!WriteFrameNow(connection.fd, frame)) shutdown(connection.fd, SHUT_RDWR);
}

// Whether the queue holds all the messages of that kind it may.
bool QueueFull(ThreadQueue& queue, bool input) {
  std::lock_guard<std::mutex> guard(queue.lock);
  return (input ? queue.input.size() : queue.posted.size()) >= kMostWaitingMessages;
}

// Hands a post, thread post or input frame to the thread it is for.
Taken TakePost(const Frame& frame) {
  if (!AcceptableFromPeer(frame)) return Taken::Dropped;  // never with a pointer into another process
  if (frame.kind == kInput) {
    auto queue = FindQueue(frame.target);
    if (queue && QueueFull(*queue, true)) return Taken::Full;
    // The modifier bits only (Shift, Ctrl, Alt): whatever else a peer sets means nothing.
    if (!queue || !queue->PostInput(MSG{ToHwnd(frame.window), frame.message, frame.wParam, frame.lParam, frame.time,
                                        POINT{frame.x, frame.y}},
                                    static_cast<uint32_t>(frame.dwData) & 7u)) {
      CountInputDone(1);  // nobody will handle it
      return Taken::Dropped;
    }
    return Taken::Queued;
  }
  std::shared_ptr<ThreadQueue> queue;
  HWND hwnd = nullptr;
  if (frame.kind == kThreadPost) {
    queue = FindQueue(frame.target);
  } else {
    hwnd = ToHwnd(frame.target);
    auto window = FindLocalWindow(hwnd);
    if (!window) return Taken::Dropped;
    std::lock_guard<std::mutex> guard(LocalLock());
    if (window->destroying) return Taken::Dropped;
    // The window's class knows which of its own messages point into the sender's memory.
    if (window->windowClass && ClassRefusesFromPeer(*window->windowClass, frame.message, static_cast<LPARAM>(frame.lParam)))
      return Taken::Dropped;
    queue = window->queue.lock();
  }
  if (!queue) return Taken::Dropped;
  if (QueueFull(*queue, false)) return Taken::Full;
  return queue->Post(MSG{hwnd, frame.message, frame.wParam, frame.lParam, static_cast<DWORD>(NowMs()), {}})
             ? Taken::Queued
             : Taken::Dropped;
}

void HandleFrame(const std::shared_ptr<Connection>& connection, Frame& frame, PayloadBytes& payload) {
  if (frame.kind != kSend) {
    // A post that comes on a connection (not through a pipe) has nowhere to wait: a full queue
    // drops it. Programs here post through pipes.
    TakePost(frame);
    return;
  }
  ++connection->unanswered;
  if (connection->refusing) {
    SendBusy(*connection, frame.request);
    return;
  }
  if (!AcceptableFromPeer(frame)) {
    // Never handed on with a pointer into another process's memory.
    SendReply(*connection, frame.request, 0, false);
    return;
  }
  HWND hwnd = ToHwnd(frame.target);
  std::shared_ptr<ThreadQueue> queue;
  bool refused = false;
  if (auto window = FindLocalWindow(hwnd)) {
    std::lock_guard<std::mutex> guard(LocalLock());
    if (!window->destroying) queue = window->queue.lock();
    refused = window->windowClass && frame.message != WM_COPYDATA &&
              ClassRefusesFromPeer(*window->windowClass, frame.message, static_cast<LPARAM>(frame.lParam));
  }
  if (refused || !queue) {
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
  Incoming(std::shared_ptr<Connection> c, const std::shared_ptr<PayloadBudget>& budget, pid_t peer, uint64_t number)
      : connection(std::move(c)),
        share(std::make_unique<PayloadShare>(budget, peer)),
        reader(std::make_unique<FrameReader>(
            [connection = connection](Frame& frame, PayloadBytes& payload) {
              HandleFrame(connection, frame, payload);
            },
            [share = share.get()](size_t bytes) { return share->Hold(bytes); })),
        lastHeard(NowMs()),
        accepted(number) {}
  std::shared_ptr<Connection> connection;
  std::unique_ptr<PayloadShare> share;
  std::unique_ptr<FrameReader> reader;  // after the share, which it uses until it goes
  uint64_t lastHeard;  // when the peer last sent anything on it
  uint64_t accepted;   // the order connections came in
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
    if (pending && pending->kind == kSend) {
      ++in.connection->unanswered;
      SendReply(*in.connection, pending->request, 0, false);
    }
    return false;
  }
}

// Reads what the connection brought, and keeps the post pipe it handed over (also when the
// connection ends with it). False when the connection is finished.
bool Serve(Incoming& in, PostPipes& pipes) {
  const bool open = PumpSafely(in);
  if (const int pipe = in.reader->TakePostPipe(); pipe >= 0) pipes.Adopt(pipe, in.share->Peer());
  return open;
}

void TellBusy(Connection& connection) { WriteReply(connection, 0, kBusy, 0); }

// Ends a connection without losing what its peer wrote on it: nothing more comes in once the
// reading side is shut (the peer's writes fail), what came before is read (its posts and pipe
// are kept, its sends answered busy), and with `tell` the peer reads that it was not served.
void Cut(Incoming& in, PostPipes& pipes, bool tell) {
  in.connection->refusing = true;
  shutdown(in.connection->fd, SHUT_RD);
  Serve(in, pipes);
  if (tell) TellBusy(*in.connection);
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

// Whether the connection may go without loss to anyone: nothing of a frame held or waiting in
// the socket, and no send on it waiting for its answer.
bool Idle(const Incoming& in) {
  if (!in.reader->Idle() || in.connection->unanswered.load() != 0) return false;
  int waiting = 0;
  return ioctl(in.connection->fd, FIONREAD, &waiting) == 0 && waiting == 0;
}

// The idle connection (of `peer` only, unless 0) that gives way to a newcomer: one that never
// sent a whole frame, the one that came first; unless `untriedOnly`, then the one quiet longest.
std::vector<Incoming>::iterator GivesWay(std::vector<Incoming>& connections, pid_t peer, bool untriedOnly) {
  auto best = connections.end();
  auto better = [](const Incoming& a, const Incoming& b) {
    if (a.reader->Spoke() != b.reader->Spoke()) return !a.reader->Spoke();
    return a.reader->Spoke() ? a.lastHeard < b.lastHeard : a.accepted < b.accepted;
  };
  for (auto it = connections.begin(); it != connections.end(); ++it) {
    if ((peer && it->share->Peer() != peer) || (untriedOnly && it->reader->Spoke())) continue;
    if ((best == connections.end() || better(*it, *best)) && Idle(*it)) best = it;
  }
  return best;
}

// Makes room for a new connection from `peer`; false when every place is in use. A peer keeps
// kMostPerPeer at most: past it, one of its own idle ones gives way. When all places are taken,
// idle connections that never sent a whole frame go first, whoever made them (a process that
// leaves connections of short-lived children open holds no place with them); then the idle ones
// of the peer that holds most, if it holds more than this one would; then any idle one. An
// idle connection cut is no loss: its sender finds it closed and connects again.
bool Admit(std::vector<Incoming>& connections, PostPipes& pipes, pid_t peer) {
  const size_t own = HeldBy(connections, peer);
  auto victim = connections.end();
  if (own >= kMostPerPeer) {
    victim = GivesWay(connections, peer, false);
  } else if (connections.size() < kMostConnections) {
    return true;
  } else {
    victim = GivesWay(connections, 0, true);
    if (victim == connections.end()) {
      std::unordered_map<pid_t, size_t> held;
      pid_t greediest = 0;
      for (const Incoming& in : connections)
        if (++held[in.share->Peer()] > held[greediest]) greediest = in.share->Peer();
      if (held[greediest] > own + 1) victim = GivesWay(connections, greediest, false);
    }
    if (victim == connections.end()) victim = GivesWay(connections, 0, false);
  }
  if (victim == connections.end()) return false;
  Cut(*victim, pipes, true);
  connections.erase(victim);
  return true;
}

void ListenerMain(int listenFd, std::shared_ptr<StopSignal> stop) {
  pthread_setname_np(pthread_self(), "qor-listener");  // told apart from the program's threads
  const int stopFd = stop->fd;
  auto budget = std::make_shared<PayloadBudget>(kMostUnfinishedBytes, kMostUnfinishedPerPeer);
  PostPipes pipes(&TakePost);
  std::vector<Incoming> connections;
  std::vector<pollfd> fds;
  uint64_t acceptedSoFar = 0;
  for (;;) {
    fds.assign({{stopFd, POLLIN, 0}, {listenFd, POLLIN, 0}});
    for (auto& c : connections) fds.push_back({c.connection->fd, POLLIN, 0});
    const size_t firstPipe = fds.size();
    const size_t watchedPipes = pipes.Count();
    pipes.Watch(fds);
    int n = poll(fds.data(), fds.size(), pipes.Holding() ? PostPipes::kRetryMs : -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents) break;
    std::vector<Incoming> keep;
    keep.reserve(connections.size() + 1);
    for (size_t i = 0; i < connections.size(); ++i) {
      if (!fds[i + 2].revents || Serve(connections[i], pipes)) keep.push_back(std::move(connections[i]));
    }
    pipes.Service(fds.data() + firstPipe, watchedPipes);
    // Frames cut off to make room for another connection's end their connections.
    std::erase_if(keep, [](const Incoming& in) { return in.share->CutOff(); });
    // A few newcomers a round, so that one waiting behind a flood of others gets its turn soon.
    for (int accepted = 0; accepted < 16 && (fds[1].revents & POLLIN); ++accepted) {
      const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) break;
      // Only processes of this user speak to a device process, and each only so many times at once.
      const pid_t peer = PeerProcess(fd);
      if (peer == 0) {
        close(fd);
        continue;
      }
      Incoming in(std::make_shared<Connection>(fd), budget, peer, ++acceptedSoFar);
      if (Admit(keep, pipes, peer)) {
        keep.push_back(std::move(in));
      } else {
        Cut(in, pipes, true);
      }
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
  int listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);  // accepts never wait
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
  --connection.unanswered;
  WriteReply(connection, request, delivered ? kHandled : kNoWindow, result);
}

void SendBusy(Connection& connection, uint64_t request) {
  --connection.unanswered;
  WriteReply(connection, request, kBusy, 0);
}

}  // namespace qor::window
