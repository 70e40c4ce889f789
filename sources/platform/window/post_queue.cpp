// Posts, thread posts and input to other processes. They travel on one connection per peer
// process, apart from the sending threads' connections, and are written without ever waiting:
// what the peer's socket cannot take at once waits here, in order, up to kMostWaiting messages per
// peer. A peer with that many waiting is known not to read (stopped, or wedged): posts to it fail
// at once with ERROR_NOT_ENOUGH_QUOTA, as a full queue's do, until it has read again. A thread of
// the process writes what waits as the peers make room; it runs only while something waits, so a
// process whose posts all went at once (a library's, long unloaded) keeps no thread for them. The
// connections of peers that ended are let go when a post finds them closed or when a connection
// to another peer is made. A post taken is delivered while the peer lives: a process that ends
// with posts waiting writes them out first, as long as the peers keep reading, and says which it
// could not deliver.
#include "transport.h"

#include "device_state.h"
#include "thread_queue.h"
#include "wire.h"

#include <win/kernel.h>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <string>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

namespace qor::window {
namespace {

struct Peer {
  explicit Peer(int descriptor) : fd(descriptor) {}
  ~Peer() { close(fd); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;
  int fd;
  std::deque<Frame> waiting;
  size_t headWritten = 0;  // bytes of waiting.front() already in the socket
};

// At the process's end, how long waiting posts may hold it: while a peer reads nothing for
// kMostQuietAtEndMs it is given up, and the end never waits beyond kMostWaitAtEndMs in all.
constexpr uint64_t kMostQuietAtEndMs = 2000;
constexpr uint64_t kMostWaitAtEndMs = 10000;

struct Posts {
  std::mutex lock;
  std::condition_variable wrote;  // the writer finished a round
  unsigned generation = 0;
  std::unordered_map<pid_t, std::unique_ptr<Peer>> peers;
  int wakeFd = -1;
  bool writerRuns = false;
};

Posts& State() {
  static auto* posts = new Posts;  // the writer thread may outlive static destructors
  return *posts;
}

void Wake(Posts& posts) {
  uint64_t one = 1;
  ssize_t n = write(posts.wakeFd, &one, sizeof one);
  (void)n;
}

enum class Write { Done, Full, Broken };

// Writes what waits for the peer, as far as its socket takes it now.
Write Drain(Peer& peer) {
  while (!peer.waiting.empty()) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&peer.waiting.front());
    const ssize_t n =
        send(peer.fd, bytes + peer.headWritten, sizeof(Frame) - peer.headWritten, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Write::Full;
    if (n <= 0) return Write::Broken;
    peer.headWritten += static_cast<size_t>(n);
    if (peer.headWritten == sizeof(Frame)) {
      peer.waiting.pop_front();
      peer.headWritten = 0;
    }
  }
  return Write::Done;
}

// Whether the peer ended or spoke: nothing ever comes back on a connection that only posts.
bool HungUp(int fd) {
  char byte;
  const ssize_t n = recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
  return !(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR));
}

// Whether any peer has posts waiting for room in its socket.
bool AnythingWaits(const Posts& posts) {
  for (const auto& [pid, peer] : posts.peers)
    if (!peer->waiting.empty()) return true;
  return false;
}

// Writes what waits as the peers make room, and ends once nothing waits (under the lock, so a
// post that finds it gone starts another).
void WriterMain() {
  pthread_setname_np(pthread_self(), "qor-posts");
  Posts& posts = State();
  std::vector<pollfd> fds;
  std::vector<pid_t> pids;
  for (;;) {
    fds.assign({{posts.wakeFd, POLLIN, 0}});
    pids.assign({0});
    {
      std::lock_guard<std::mutex> guard(posts.lock);
      if (!AnythingWaits(posts)) {
        posts.writerRuns = false;
        posts.wrote.notify_all();
        return;
      }
      for (const auto& [pid, peer] : posts.peers) {
        if (peer->waiting.empty()) continue;
        fds.push_back({peer->fd, static_cast<short>(POLLIN | POLLOUT), 0});
        pids.push_back(pid);
      }
    }
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      std::lock_guard<std::mutex> guard(posts.lock);
      posts.writerRuns = false;
      posts.wrote.notify_all();
      return;
    }
    if (fds[0].revents) {
      uint64_t value;
      ssize_t n = read(posts.wakeFd, &value, sizeof value);
      (void)n;
    }
    std::lock_guard<std::mutex> guard(posts.lock);
    for (size_t i = 1; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      auto it = posts.peers.find(pids[i]);
      if (it == posts.peers.end() || it->second->fd != fds[i].fd) continue;  // replaced meanwhile
      Peer& peer = *it->second;
      const bool gone = (fds[i].revents & (POLLERR | POLLHUP)) || ((fds[i].revents & POLLIN) && HungUp(peer.fd));
      if (gone || ((fds[i].revents & POLLOUT) && Drain(peer) == Write::Broken)) posts.peers.erase(it);
    }
    posts.wrote.notify_all();
  }
}

// Starts the writer for what now waits, unless it runs; false when no thread can be made.
bool StartWriter(Posts& posts) {
  if (posts.writerRuns) {
    Wake(posts);  // it watches the peer from its next round
    return true;
  }
  try {
    std::thread(WriterMain).detach();
  } catch (const std::system_error&) {
    return false;
  }
  posts.writerRuns = true;
  return true;
}

// Lets go of the connections of peers that ended.
void ForgetEndedPeers(Posts& posts) {
  for (auto it = posts.peers.begin(); it != posts.peers.end();) {
    if (it->second->waiting.empty() && HungUp(it->second->fd)) it = posts.peers.erase(it);
    else ++it;
  }
}

// A connection to the peer's listener made without waiting; -1 with errno EAGAIN when its queue
// of new connections is full (it does not accept), another errno when there is no such peer.
int ConnectNow(pid_t pid) {
  sockaddr_un address;
  const socklen_t length = SocketAddress(pid, address);
  if (length == 0) {
    errno = ENOENT;
    return -1;
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  int result;
  do {
    result = connect(fd, reinterpret_cast<sockaddr*>(&address), length);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  if (!PeerIsOwnUser(fd, pid)) {
    close(fd);
    errno = EACCES;
    return -1;
  }
  return fd;
}

size_t WaitingPosts(const Posts& posts) {
  size_t waiting = 0;
  for (const auto& [pid, peer] : posts.peers) waiting += peer->waiting.size();
  return waiting;
}

// Run as the process ends: what waits is written out while the peers take it, and whatever a
// peer did not take is said (a post is never dropped in silence).
void WriteOutAtEnd() {
  Posts& posts = State();
  std::unique_lock<std::mutex> guard(posts.lock);
  if (!AnythingWaits(posts)) return;
  const uint64_t start = NowMs();
  uint64_t lastMove = start;
  size_t left = WaitingPosts(posts);
  while (left && posts.writerRuns) {
    const uint64_t giveUp = std::min(lastMove + kMostQuietAtEndMs, start + kMostWaitAtEndMs);
    const uint64_t now = NowMs();
    if (now >= giveUp) break;
    posts.wrote.wait_for(guard, std::chrono::milliseconds(giveUp - now));
    const size_t nowLeft = WaitingPosts(posts);
    if (nowLeft < left) lastMove = NowMs();
    left = nowLeft;
  }
  for (const auto& [pid, peer] : posts.peers) {
    if (peer->waiting.empty()) continue;
    const std::string line = "qor: " + std::to_string(peer->waiting.size()) + " posted messages for process " +
                             std::to_string(pid) + " were not delivered: it took nothing before this process ended\n";
    OutputDebugStringW(std::u16string(line.begin(), line.end()).c_str());
  }
}

void WriteOutAtEndOnce() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  atexit(WriteOutAtEnd);
  at_quick_exit(WriteOutAtEnd);
}

bool Refuse(DWORD error) {
  SetLastError(error);
  return false;
}

}  // namespace

bool PostFrame(pid_t pid, const Frame& frame) {
  Posts& posts = State();
  std::lock_guard<std::mutex> guard(posts.lock);
  WriteOutAtEndOnce();
  if (posts.wakeFd < 0) {
    posts.wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (posts.wakeFd < 0) return Refuse(ERROR_NOT_ENOUGH_MEMORY);
  }
  const unsigned generation = CurrentGeneration();
  if (posts.generation != generation) {
    posts.peers.clear();  // the peers of another device
    posts.generation = generation;
    Wake(posts);
  }
  // A kept connection may turn out to be closed (the peer ended): then one fresh try.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto it = posts.peers.find(pid);
    const bool kept = it != posts.peers.end();
    if (!kept) {
      ForgetEndedPeers(posts);
      const int fd = ConnectNow(pid);
      if (fd < 0) return Refuse(errno == EAGAIN ? ERROR_NOT_ENOUGH_QUOTA : ERROR_INVALID_WINDOW_HANDLE);
      it = posts.peers.emplace(pid, std::make_unique<Peer>(fd)).first;
    }
    Peer& peer = *it->second;
    if (peer.waiting.size() >= kMostWaitingPosts) return Refuse(ERROR_NOT_ENOUGH_QUOTA);
    const bool wasEmpty = peer.waiting.empty();
    peer.waiting.push_back(frame);
    if (!wasEmpty) {
      // Behind what waits already, in order (a writer that could not be made is tried again).
      if (!posts.writerRuns) StartWriter(posts);
      return true;
    }
    switch (Drain(peer)) {
      case Write::Done:
        return true;
      case Write::Full:
        // The writer goes on once the peer makes room. Without one, a post none of which went
        // is refused; one that went in part waits for the writer the next post tries to start.
        if (StartWriter(posts) || peer.headWritten > 0) return true;
        peer.waiting.pop_back();
        return Refuse(ERROR_NOT_ENOUGH_MEMORY);
      case Write::Broken:
        posts.peers.erase(it);
        if (!kept) return Refuse(ERROR_INVALID_WINDOW_HANDLE);
        break;
    }
  }
  return Refuse(ERROR_INVALID_WINDOW_HANDLE);
}

}  // namespace qor::window
