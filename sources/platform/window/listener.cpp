// This process's listener: one thread per process accepts the connections of other processes of
// the device, reads what they send and queues it to the thread that owns the window; answers go
// back on the same connection. A connection that brought a thread a send is read by that thread
// itself while it waits for messages (route_sets.cpp), and by the listener while it does not.
#include "transport.h"

#include "class_messages.h"
#include "device_state.h"
#include "incoming.h"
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
#include <sys/epoll.h>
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

void HandleFrame(const std::shared_ptr<Connection>& connection, const std::weak_ptr<Incoming>& from, Frame& frame,
                 PayloadBytes& payload) {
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
  // The sender's next message is most likely for the same thread: it reads the connection itself
  // while it waits. Moved before the message is handed over, not after: the thread may answer at
  // once, and the sender's next send must find the connection (and the thread's route set) in
  // place rather than the listener still on its way to moving it. Called with the connection's
  // lock held, as every read of it is.
  if (auto in = from.lock()) RouteTo(*in, in, *queue);
  if (connection->refusing) {
    // Nobody could read it any more: it ends, and the sender learns this send was not taken.
    SendBusy(*connection, frame.request);
    return;
  }
  if (!queue->Send(message)) {
    SendReply(*connection, frame.request, 0, false);
    return;
  }
}

// A connection as the listener accepts it, reading frames into HandleFrame.
std::shared_ptr<Incoming> MakeIncoming(int fd, std::shared_ptr<ListenerLink> link,
                                       const std::shared_ptr<PayloadBudget>& budget, pid_t peer, uint64_t number) {
  auto in = std::make_shared<Incoming>(std::make_shared<Connection>(fd), std::move(link), budget, peer, number);
  in->reader = std::make_unique<FrameReader>(
      [connection = in->connection, from = std::weak_ptr<Incoming>(in)](Frame& frame, PayloadBytes& payload) {
        HandleFrame(connection, from, frame, payload);
      },
      [share = in->share.get()](size_t bytes) { return share->Hold(bytes); });
  return in;
}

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

// Reads what the connection brought (under its lock); a post pipe it handed over goes to
// `keepPipe` (also when the connection ends with it). False when the connection is finished.
template <class KeepPipe>
bool Serve(Incoming& in, KeepPipe keepPipe) {
  if (in.finished) return false;
  const bool open = PumpSafely(in) && !in.unwatched;
  if (const int pipe = in.reader->TakePostPipe(); pipe >= 0) keepPipe(pipe);
  return open;
}

bool Serve(Incoming& in, PostPipes& pipes) {
  return Serve(in, [&](int pipe) { pipes.Adopt(pipe, in.peer); });
}

void TellBusy(Connection& connection) { WriteReply(connection, 0, kBusy, 0); }

// Ends a connection without losing what its peer wrote on it (under its lock): nothing more
// comes in once the reading side is shut (the peer's writes fail), what came before is read (its
// posts and pipe are kept, its sends answered busy), and with `tell` the peer reads that it was
// not served.
void Cut(Incoming& in, PostPipes& pipes, bool tell) {
  in.connection->refusing = true;
  shutdown(in.connection->fd, SHUT_RD);
  Serve(in, pipes);
  if (tell) TellBusy(*in.connection);
  Retire(in);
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

using Connections = std::vector<std::shared_ptr<Incoming>>;

size_t HeldBy(const Connections& connections, pid_t peer) {
  return static_cast<size_t>(std::count_if(connections.begin(), connections.end(),
                                           [peer](const auto& in) { return in->peer == peer; }));
}

// Whether the connection may go without loss to anyone (under its lock): nothing of a frame held
// or waiting in the socket, and no send on it waiting for its answer.
bool Idle(const Incoming& in) {
  if (in.finished || !in.reader->Idle() || in.connection->unanswered.load() != 0) return false;
  int waiting = 0;
  return ioctl(in.connection->fd, FIONREAD, &waiting) == 0 && waiting == 0;
}

// The idle connection (of `peer` only, unless 0) that gives way to a newcomer: one that never
// sent a whole frame, the one that came first; unless `untriedOnly`, then the one quiet longest.
// One a waiting thread is reading at the moment is not idle.
Connections::iterator GivesWay(Connections& connections, pid_t peer, bool untriedOnly) {
  auto best = connections.end();
  bool bestSpoke = false;
  uint64_t bestLastHeard = 0;
  for (auto it = connections.begin(); it != connections.end(); ++it) {
    Incoming& in = **it;
    if (peer && in.peer != peer) continue;
    std::unique_lock<std::mutex> guard(in.lock, std::try_to_lock);
    if (!guard.owns_lock() || in.finished || (untriedOnly && in.reader->Spoke())) continue;
    const bool spoke = in.reader->Spoke();
    const bool better = best == connections.end() || (spoke != bestSpoke ? !spoke
                                                      : spoke             ? in.lastHeard < bestLastHeard
                                                                          : in.accepted < (*best)->accepted);
    if (better && Idle(in)) {
      best = it;
      bestSpoke = spoke;
      bestLastHeard = in.lastHeard;
    }
  }
  return best;
}

// Makes room for a new connection from `peer`; false when every place is in use. A peer keeps
// kMostPerPeer at most: past it, one of its own idle ones gives way. When all places are taken,
// idle connections that never sent a whole frame go first, whoever made them (a process that
// leaves connections of short-lived children open holds no place with them); then the idle ones
// of the peer that holds most, if it holds more than this one would; then any idle one. An
// idle connection cut is no loss: its sender finds it closed and connects again.
bool Admit(Connections& connections, PostPipes& pipes, pid_t peer) {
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
      for (const auto& in : connections)
        if (++held[in->peer] > held[greediest]) greediest = in->peer;
      if (held[greediest] > own + 1) victim = GivesWay(connections, greediest, false);
    }
    if (victim == connections.end()) victim = GivesWay(connections, 0, false);
  }
  if (victim == connections.end()) return false;
  {
    // A waiting thread may have read a message from it since it was found idle: then it stays.
    std::lock_guard<std::mutex> guard((*victim)->lock);
    if (!Idle(**victim)) return false;
    Cut(**victim, pipes, true);
  }
  connections.erase(victim);
  return true;
}

// Reads the connections epoll says have something, its own and those of the route sets of
// threads that are not waiting, and lets go of those that ended, whoever found them ended,
// keeping the pipes threads found on them.
void ServeConnections(ListenerLink& link, Connections& connections, PostPipes& pipes) {
  epoll_event ready[64];
  const int count = epoll_wait(link.epoll, ready, 64, 0);
  for (int i = 0; i < count; ++i) {
    auto* watched = static_cast<Watched*>(ready[i].data.ptr);
    if (watched->isRouteSet) {
      ServeRouteSet(*static_cast<RouteSet*>(watched));
      continue;
    }
    auto& in = *static_cast<Incoming*>(watched);
    std::lock_guard<std::mutex> guard(in.lock);
    if (!Serve(in, pipes)) Retire(in);
  }
  std::erase_if(connections, [&](const std::shared_ptr<Incoming>& in) {
    // Whether it ended is read before its handed-over pipe is taken: a thread reading it may hand
    // a pipe over and end it in between, and a connection let go of with its pipe still in it
    // would lose that pipe's posts and keep its descriptor open.
    bool finished = in->finished.load();
    if (!finished) {
      // Frames cut off to make room for another connection's end their connections (one a
      // thread is reading now ends there: its next hold fails).
      std::unique_lock<std::mutex> guard(in->lock, std::try_to_lock);
      if (guard.owns_lock() && !in->finished && in->share->CutOff()) Retire(*in);
      finished = in->finished.load();
    }
    if (const int pipe = in->handedPipe.exchange(-1); pipe >= 0) pipes.Adopt(pipe, in->peer);
    return finished;
  });
}

void ListenerMain(int listenFd, std::shared_ptr<StopSignal> stop, std::shared_ptr<ListenerLink> link) {
  pthread_setname_np(pthread_self(), "qor-listener");  // told apart from the program's threads
  const int stopFd = stop->fd;
  auto budget = std::make_shared<PayloadBudget>(kMostUnfinishedBytes, kMostUnfinishedPerPeer);
  PostPipes pipes(&TakePost);
  Connections connections;
  std::vector<pollfd> fds;
  uint64_t acceptedSoFar = 0;
  for (;;) {
    fds.assign({{stopFd, POLLIN, 0}, {listenFd, POLLIN, 0}, {link->epoll, POLLIN, 0}, {link->attention, POLLIN, 0}});
    const size_t firstPipe = fds.size();
    const size_t watchedPipes = pipes.Count();
    pipes.Watch(fds);
    int n = poll(fds.data(), fds.size(), pipes.Holding() ? PostPipes::kRetryMs : -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents) break;
    if (fds[3].revents) {
      uint64_t value;
      ssize_t got = read(link->attention, &value, sizeof value);
      (void)got;
      ReclaimAbandonedSets(*link);
    }
    ServeConnections(*link, connections, pipes);
    pipes.Service(fds.data() + firstPipe, watchedPipes);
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
      auto in = MakeIncoming(fd, link, budget, peer, ++acceptedSoFar);
      epoll_event watch{};
      watch.events = EPOLLIN;
      watch.data.ptr = static_cast<Watched*>(in.get());
      std::lock_guard<std::mutex> guard(in->lock);
      if (Admit(connections, pipes, peer) && epoll_ctl(link->epoll, EPOLL_CTL_ADD, fd, &watch) == 0) {
        connections.push_back(std::move(in));
      } else {
        Cut(*in, pipes, true);
      }
    }
  }
  // Connections in threads' route sets end with the listener all the same.
  EndLink(*link);
  for (const auto& in : connections) {
    std::lock_guard<std::mutex> guard(in->lock);
    Retire(*in);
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

// Ends a connection for whoever reads it (under its lock): nobody reads it again, its peer finds
// it closed, and what it held for a frame under way is given back at once, though a waiting
// thread may hold the connection a little longer.
void Retire(Incoming& in) {
  if (in.finished.exchange(true)) return;
  StopWatching(in);
  shutdown(in.connection->fd, SHUT_RDWR);
  in.reader.reset();
  in.share.reset();
}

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
  int epollFd = epoll_create1(EPOLL_CLOEXEC);
  int attentionFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (stopFd < 0 || epollFd < 0 || attentionFd < 0) {
    for (int fd : {listenFd, stopFd, epollFd, attentionFd})
      if (fd >= 0) close(fd);
    return;
  }
  state.stop = std::make_shared<StopSignal>(stopFd);
  std::thread(ListenerMain, listenFd, state.stop, std::make_shared<ListenerLink>(epollFd, attentionFd)).detach();
  state.generation = generation;
  state.socketPath = address.sun_path;
}

void ServeRouted(Incoming& in) {
  std::lock_guard<std::mutex> guard(in.lock);
  bool handedPipe = false;
  const bool open = Serve(in, [&](int pipe) {
    if (const int earlier = in.handedPipe.exchange(pipe); earlier >= 0) close(earlier);
    handedPipe = true;
  });
  if (!open) Retire(in);
  // The listener lets go of an ended connection, and keeps a pipe, when it looks again.
  if (handedPipe || !open) in.link->Attend();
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
