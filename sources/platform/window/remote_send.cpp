// Sending to windows of other processes: one connection per sending thread and target process;
// the sender waits on it for the answer while it runs messages sent to its own windows. A
// message is begun only within the caller's limit and, once begun, is cut off only when its peer
// stops reading it; connections to ended processes are closed.
#include "transport.h"

#include "device_state.h"
#include "local_windows.h"
#include "payload_arena.h"
#include "thread_queue.h"
#include "wire.h"

#include <win/kernel.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qor::window {
namespace {

// Connections a thread keeps open; beyond this the one used least recently is closed.
constexpr size_t kMaxKeptConnections = 32;

// A message whose bytes are on their way when the sender's limit passes is still finished while
// the peer takes them; only a peer that takes nothing for the limit, and never for less than
// this, is cut off. A limit of a few milliseconds says how long the caller waits for an answer,
// not how fast a busy machine moves megabytes from one process to another.
constexpr uint64_t kLeastQuietMs = 2000;

struct OutConnection {
  explicit OutConnection(int descriptor) : fd(descriptor) {}
  ~OutConnection() { close(fd); }
  int fd;
  bool broken = false;
  int waiting = 0;  // sends of this thread waiting on it for their answer
  size_t sendRoom = 0;  // the socket buffer asked for, 0 = the system's default
  OutgoingArena arena;  // large payloads, once the peer holds the file
  uint64_t lastUse = 0;
  // Bytes of an answer that has not arrived whole yet.
  unsigned char partial[sizeof(Frame)];
  size_t partialHave = 0;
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

void Forget(pid_t pid, const std::shared_ptr<OutConnection>& connection) {
  connection->broken = true;
  auto it = t_out.connections.find(pid);
  if (it != t_out.connections.end() && it->second == connection) t_out.connections.erase(it);
}

// Closes the connections to processes that have ended (the peer hung up) and, above the limit,
// the one used least recently, so that a thread talking to many short-lived processes keeps
// no descriptors for them.
void Sweep() {
  std::vector<pid_t> pids;
  std::vector<pollfd> fds;
  for (const auto& [pid, connection] : t_out.connections) {
    if (connection->waiting) continue;
    pids.push_back(pid);
    fds.push_back({connection->fd, POLLIN, 0});
  }
  if (!fds.empty() && poll(fds.data(), fds.size(), 0) > 0) {
    for (size_t i = 0; i < fds.size(); ++i)
      if (fds[i].revents) Forget(pids[i], t_out.connections[pids[i]]);
  }
  while (t_out.connections.size() >= kMaxKeptConnections) {
    auto oldest = t_out.connections.end();
    for (auto it = t_out.connections.begin(); it != t_out.connections.end(); ++it)
      if (!it->second->waiting && (oldest == t_out.connections.end() || it->second->lastUse < oldest->second->lastUse))
        oldest = it;
    if (oldest == t_out.connections.end()) break;
    Forget(oldest->first, oldest->second);
  }
}

// Connects without ever waiting beyond `deadline` (0 = no limit) for a listener whose queue of
// new connections is full; only a listener of this user that is process `pid` will do.
int Connect(pid_t pid, uint64_t deadline) {
  sockaddr_un address;
  socklen_t length = SocketAddress(pid, address);
  if (length == 0) return -1;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  for (;;) {
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) break;
    if (errno != EAGAIN && errno != EINTR) {
      close(fd);
      return -1;
    }
    if ((deadline && NowMs() >= deadline) || kill(pid, 0) != 0) {
      close(fd);
      return -1;
    }
    usleep(1000);
  }
  if (!PeerIsOwnUser(fd, pid)) {
    close(fd);
    return -1;
  }
  return fd;
}

std::shared_ptr<OutConnection> ConnectTo(pid_t pid, uint64_t deadline, bool* fresh) {
  unsigned generation = CurrentGeneration();
  if (t_out.generation != generation) {
    t_out.connections.clear();
    t_out.generation = generation;
  }
  const uint64_t now = NowMs();
  auto it = t_out.connections.find(pid);
  *fresh = false;
  if (it != t_out.connections.end() && !it->second->broken) {
    it->second->lastUse = now;
    return it->second;
  }
  *fresh = true;
  Sweep();  // a new peer is the moment to let go of the ones that are gone
  int fd = Connect(pid, deadline);
  if (fd < 0) {
    t_out.connections.erase(pid);
    return nullptr;
  }
  auto connection = std::make_shared<OutConnection>(fd);
  connection->lastUse = now;
  t_out.connections[pid] = connection;
  return connection;
}

// A large WM_COPYDATA goes into the socket at once when the system allows a buffer that big,
// rather than a default buffer's worth per wake-up of both ends. Only a connection that carries
// one grows, and the system's own ceiling still bounds what a peer that stops reading leaves
// queued.
void MakeRoomFor(OutConnection& connection, size_t payloadBytes) {
  constexpr size_t kDefaultRoom = 192u << 10;
  constexpr size_t kLargestRoom = 4u << 20;
  const size_t wanted = std::min(payloadBytes + sizeof(Frame), kLargestRoom);
  if (wanted <= kDefaultRoom || wanted <= connection.sendRoom) return;
  const int value = static_cast<int>(wanted);
  if (setsockopt(connection.fd, SOL_SOCKET, SO_SNDBUF, &value, sizeof value) == 0) connection.sendRoom = wanted;
}

// A large payload goes into the connection's memory file and only the header into the socket.
// The file is written again only for a send whose answer came, as the peer copies the bytes out
// before the message is handled; so a send made while another of this thread still waits on the
// connection (a nested one) takes the socket. A payload built in the file (a room lent out, see
// LendArena) is there already; while the room is lent, other payloads never overwrite it.
WriteEnd WritePayloadFrame(OutConnection& connection, const Frame& frame, const void* payload, size_t bytes,
                           uint64_t deadline, uint64_t quietMs) {
  unsigned char* room = nullptr;
  bool inPlace = false;
  if (bytes >= kArenaSmallestPayload && connection.waiting == 0) {
    inPlace = connection.arena.Holds(payload, bytes);
    if (inPlace)
      room = connection.arena.File()->map;
    else if (!connection.arena.Lent())
      room = connection.arena.Room(bytes);
  }
  if (!room) {
    MakeRoomFor(connection, bytes);
    return WriteFrame(connection.fd, frame, payload, bytes, deadline, quietMs);
  }
  if (int fd = connection.arena.DescriptorToHand(); fd >= 0) {
    Frame announce;
    announce.kind = kArena;
    const WriteEnd end = WriteFrame(connection.fd, announce, nullptr, 0, deadline, quietMs, fd);
    if (end != WriteEnd::Written) return end;
    connection.arena.Handed();
  }
  if (!inPlace) std::memcpy(room, payload, bytes);
  Frame header = frame;
  header.kind = kSendFromArena;
  return WriteFrame(connection.fd, header, nullptr, 0, deadline, quietMs);
}

enum class DeliverEnd { Written, TimedOut, Failed, Busy };

// Whether the listener said, before closing the connection, that it takes nothing from us now.
bool ToldBusy(OutConnection& connection) {
  Frame notice;
  const ssize_t n = recv(connection.fd, &notice, sizeof notice, MSG_DONTWAIT | MSG_PEEK);
  return connection.partialHave == 0 && n == static_cast<ssize_t>(sizeof notice) && notice.magic == kFrameMagic &&
         notice.kind == kReply && notice.status == kBusy && notice.request == 0;
}

// Writes a frame, reconnecting once when a kept connection turns out to be closed (the peer let
// go of an idle one). A new connection the peer would not take says busy.
DeliverEnd Deliver(pid_t pid, const Frame& frame, const void* payload, size_t bytes, uint64_t deadline,
                   uint64_t quietMs, std::shared_ptr<OutConnection>* used) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    bool fresh = false;
    auto connection = ConnectTo(pid, deadline, &fresh);
    if (!connection) return deadline && NowMs() >= deadline ? DeliverEnd::TimedOut : DeliverEnd::Failed;
    switch (WritePayloadFrame(*connection, frame, payload, bytes, deadline, quietMs)) {
      case WriteEnd::Written:
        *used = connection;
        return DeliverEnd::Written;
      case WriteEnd::TimedOut:
        return DeliverEnd::TimedOut;
      case WriteEnd::Broken:
        Forget(pid, connection);
        if (fresh && ToldBusy(*connection)) return DeliverEnd::Busy;
        if (deadline && NowMs() >= deadline) return DeliverEnd::TimedOut;
        break;
    }
  }
  return DeliverEnd::Failed;
}

enum class ReadEnd { Answer, NotYet, Closed };

// Takes what has arrived of the next answer; a peer that says anything but answers is cut off.
ReadEnd ReadAnswer(OutConnection& connection, Frame* answer) {
  for (;;) {
    ssize_t n = recv(connection.fd, connection.partial + connection.partialHave,
                     sizeof connection.partial - connection.partialHave, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return ReadEnd::NotYet;
    if (n <= 0) return ReadEnd::Closed;
    connection.partialHave += static_cast<size_t>(n);
    if (connection.partialHave < sizeof connection.partial) return ReadEnd::NotYet;
    std::memcpy(answer, connection.partial, sizeof *answer);
    connection.partialHave = 0;
    if (answer->magic != kFrameMagic || answer->kind != kReply) return ReadEnd::Closed;
    return ReadEnd::Answer;
  }
}

RemoteResult Answered(const Frame& answer, LRESULT* result) {
  *result = answer.status == kHandled ? static_cast<LRESULT>(answer.result) : 0;
  return answer.status == kHandled ? RemoteResult::Answered
         : answer.status == kBusy  ? RemoteResult::Busy
                                   : RemoteResult::NoWindow;
}

}  // namespace

RemoteResult RemoteSend(pid_t pid, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                        const COPYDATASTRUCT* copyData, UINT timeoutMs, LRESULT* result) {
  *result = 0;
  // The limit covers connecting and the wait for room for the message as well as the wait for
  // the answer; a message under way goes on while the peer takes it (WriteFrame).
  const uint64_t deadline = timeoutMs ? NowMs() + timeoutMs : 0;
  const uint64_t quietMs = std::max<uint64_t>(timeoutMs, kLeastQuietMs);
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
  std::shared_ptr<OutConnection> connection;
  switch (Deliver(pid, frame, payload, frame.payloadBytes, deadline, quietMs, &connection)) {
    case DeliverEnd::Written:
      break;
    case DeliverEnd::TimedOut:
      return RemoteResult::TimedOut;
    case DeliverEnd::Failed:
      return RemoteResult::NoWindow;
    case DeliverEnd::Busy:
      return RemoteResult::Busy;
  }

  const uint64_t request = frame.request;
  t_out.pending.insert(request);
  ++connection->waiting;
  struct Done {
    OutConnection& connection;
    uint64_t request;
    ~Done() {
      --connection.waiting;
      t_out.pending.erase(request);
    }
  } done{*connection, request};
  for (;;) {
    auto early = t_out.early.find(request);
    if (early != t_out.early.end()) {
      Frame answer = early->second;
      t_out.early.erase(early);
      return Answered(answer, result);
    }
    if (connection->broken) break;
    WaitEnd end = WaitHandlingSent(
        queue, [&] { return connection->broken || t_out.early.count(request) != 0; }, connection->fd, deadline);
    if (end == WaitEnd::TimedOut) {
      // Nobody would read the late answer: unless an outer send still waits on this connection
      // (and drops what it does not expect), it ends here.
      if (connection->waiting == 1) Forget(pid, connection);
      return RemoteResult::TimedOut;
    }
    if (end != WaitEnd::FdReady) continue;
    Frame answer;
    const ReadEnd read = ReadAnswer(*connection, &answer);
    if (read == ReadEnd::NotYet) continue;
    if (read == ReadEnd::Closed) {
      Forget(pid, connection);  // the receiving process ended, or spoke out of turn
      break;
    }
    if (answer.request == request) return Answered(answer, result);
    if (answer.request == 0 && answer.status == kBusy) {
      // The peer took nothing more on this connection: this send was not handled.
      Forget(pid, connection);
      return RemoteResult::Busy;
    }
    if (t_out.pending.count(answer.request)) t_out.early[answer.request] = answer;
    // Anything else answers a send that already timed out.
  }
  return RemoteResult::NoWindow;
}

std::shared_ptr<void> LendArena(pid_t pid, size_t bytes, std::span<unsigned char>* room) {
  *room = {};
  if (bytes < kArenaSmallestPayload || bytes > kArenaLargestFile || t_out.generation != CurrentGeneration()) return nullptr;
  // Only a connection there already: lending never waits for a peer.
  auto it = t_out.connections.find(pid);
  if (it == t_out.connections.end()) return nullptr;
  OutConnection& connection = *it->second;
  if (connection.broken || connection.waiting || connection.arena.Lent()) return nullptr;
  unsigned char* map = connection.arena.Room(bytes);
  if (!map) return nullptr;
  const std::shared_ptr<ArenaFile>& file = connection.arena.File();
  *room = {map, file->size};
  return file;
}

bool RemotePost(pid_t pid, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Frame frame;
  frame.kind = kPost;
  frame.target = FromHwnd(hwnd);
  frame.message = message;
  frame.wParam = wParam;
  frame.lParam = lParam;
  return PostFrame(pid, frame);
}

bool RemotePostThread(pid_t pid, DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  Frame frame;
  frame.kind = kThreadPost;
  frame.target = threadId;
  frame.message = message;
  frame.wParam = wParam;
  frame.lParam = lParam;
  return PostFrame(pid, frame);
}

bool RemoteInput(pid_t pid, DWORD threadId, const MSG& msg, uint32_t modifiers) {
  Frame frame;
  frame.kind = kInput;
  frame.dwData = modifiers;
  frame.target = threadId;
  frame.window = FromHwnd(msg.hwnd);
  frame.message = msg.message;
  frame.wParam = msg.wParam;
  frame.lParam = msg.lParam;
  frame.time = msg.time;
  frame.x = msg.pt.x;
  frame.y = msg.pt.y;
  return PostFrame(pid, frame);
}

}  // namespace qor::window
