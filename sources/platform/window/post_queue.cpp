// Posts, thread posts and input to other processes. Each goes into a pipe made for the peer
// process, whose read end the peer holds (handed over once on a connection of its own, kPostPipe):
// a post is taken only once it is in the pipe, and what a pipe holds outlives this process, so a
// program that posts and ends, however it ends, loses nothing and waits for nobody. A post never
// waits: a pipe that is full (a peer that does not read) grows up to kMostWaitingPostBytes, and
// past that a post fails at once with ERROR_NOT_ENOUGH_QUOTA, as a full queue's does. A peer
// that ended (or let go of the pipe) is found at the next post to it, whose write has no reader.
#include "transport.h"

#include "device_state.h"
#include "thread_queue.h"
#include "wire.h"

#include <win/kernel.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace qor::window {
namespace {

struct Peer {
  explicit Peer(int descriptor) : pipe(descriptor) {}
  ~Peer() { close(pipe); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;
  int pipe;  // the write end
};

struct Posts {
  std::mutex lock;
  unsigned generation = 0;
  std::unordered_map<pid_t, std::unique_ptr<Peer>> peers;
};

Posts& State() {
  static auto* posts = new Posts;  // posts may come from threads that outlive static destructors
  return *posts;
}

bool Refuse(DWORD error) {
  SetLastError(error);
  return false;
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

// Whether the listener said, before closing the connection, that it takes nothing from us now.
bool ToldBusy(int fd) {
  Frame notice;
  const ssize_t n = recv(fd, &notice, sizeof notice, MSG_DONTWAIT);
  return n == static_cast<ssize_t>(sizeof notice) && notice.magic == kFrameMagic && notice.kind == kReply &&
         notice.status == kBusy;
}

enum class Put { Done, Full, NoReader };

// A write to a pipe whose reader is gone raises SIGPIPE, which would end the program: on the
// device a post to a process that ended fails, and nothing else happens. So the platform's
// programs ignore SIGPIPE (writes fail with EPIPE instead), unless the program handles it itself:
// then the signal is held back around each write instead, at two more calls per post. Looked at
// whenever a pipe is made.
bool g_holdPipeSignal = false;

void IgnorePipeSignal() {
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) != 0) {
    g_holdPipeSignal = true;
    return;
  }
  const bool byDefault = !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL;
  const bool ignored = !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN;
  g_holdPipeSignal = !ignored && !(byDefault && signal(SIGPIPE, SIG_IGN) != SIG_ERR);
}

ssize_t WriteFrameTo(int pipe, const Frame& frame) {
  ssize_t n;
  do {
    n = write(pipe, &frame, sizeof frame);  // whole or not at all: a frame is less than PIPE_BUF
  } while (n < 0 && errno == EINTR);
  return n;
}

// Writes one frame into the pipe.
Put WriteToPipe(int pipe, const Frame& frame) {
  ssize_t n;
  int error;
  if (!g_holdPipeSignal) {
    n = WriteFrameTo(pipe, frame);
    error = errno;
  } else {
    // Held back for the write, and taken if the write raised it, so the program never sees it.
    sigset_t pipeSignal, before;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
    n = WriteFrameTo(pipe, frame);
    error = errno;
    if (n < 0 && error == EPIPE && !sigismember(&before, SIGPIPE)) {
      static const timespec kNoWait{0, 0};
      while (sigtimedwait(&pipeSignal, nullptr, &kNoWait) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  if (n == static_cast<ssize_t>(sizeof frame)) return Put::Done;
  return n < 0 && error == EPIPE ? Put::NoReader : Put::Full;
}

// Makes the pipe for process `pid` and hands its read end over; the write end, or -1 with the
// error a post then fails with. Once the handing-over frame is written the pipe is the peer's:
// its listener reads it even when it closes the connection it came on.
int OpenPipe(pid_t pid, DWORD* error) {
  IgnorePipeSignal();
  const int socketFd = ConnectNow(pid);
  if (socketFd < 0) {
    *error = errno == EAGAIN ? ERROR_NOT_ENOUGH_QUOTA : ERROR_INVALID_WINDOW_HANDLE;
    return -1;
  }
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
    close(socketFd);
    *error = ERROR_NOT_ENOUGH_MEMORY;
    return -1;
  }
  Frame handOver;
  handOver.kind = kPostPipe;
  const WriteEnd written = WriteFrame(socketFd, handOver, nullptr, 0, NowMs(), 0, ends[0]);
  close(ends[0]);
  if (written != WriteEnd::Written) {
    *error = ToldBusy(socketFd) ? ERROR_NOT_ENOUGH_QUOTA : ERROR_INVALID_WINDOW_HANDLE;
    close(socketFd);
    close(ends[1]);
    return -1;
  }
  close(socketFd);
  return ends[1];
}

// Lets go of the pipes of peers that ended (nobody reads them any more).
void ForgetEndedPeers(Posts& posts) {
  for (auto it = posts.peers.begin(); it != posts.peers.end();) {
    pollfd state{it->second->pipe, 0, 0};
    if (poll(&state, 1, 0) == 1 && (state.revents & POLLERR)) it = posts.peers.erase(it);
    else ++it;
  }
}

// Makes the pipe larger, up to kMostWaitingPostBytes; false when it is that large already or
// the system gives no more.
bool Grow(int pipe) {
  const int size = fcntl(pipe, F_GETPIPE_SZ);
  if (size <= 0 || static_cast<size_t>(size) >= kMostWaitingPostBytes) return false;
  const size_t wanted = std::min(2 * static_cast<size_t>(size), kMostWaitingPostBytes);
  return fcntl(pipe, F_SETPIPE_SZ, static_cast<int>(wanted)) > size;
}

}  // namespace

bool PostFrame(pid_t pid, const Frame& frame) {
  Posts& posts = State();
  std::lock_guard<std::mutex> guard(posts.lock);
  const unsigned generation = CurrentGeneration();
  if (posts.generation != generation) {
    posts.peers.clear();  // the peers of another device
    posts.generation = generation;
  }
  // A kept pipe may turn out to have no reader (the peer ended, or let go of it): then one
  // fresh try.
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto it = posts.peers.find(pid);
    const bool kept = it != posts.peers.end();
    if (!kept) {
      ForgetEndedPeers(posts);
      DWORD error = 0;
      const int pipe = OpenPipe(pid, &error);
      if (pipe < 0) return Refuse(error);
      it = posts.peers.emplace(pid, std::make_unique<Peer>(pipe)).first;
    }
    Put put = WriteToPipe(it->second->pipe, frame);
    while (put == Put::Full && Grow(it->second->pipe)) put = WriteToPipe(it->second->pipe, frame);
    switch (put) {
      case Put::Done:
        return true;
      case Put::Full:
        return Refuse(ERROR_NOT_ENOUGH_QUOTA);
      case Put::NoReader:
        posts.peers.erase(it);
        if (!kept) return Refuse(ERROR_INVALID_WINDOW_HANDLE);
        break;
    }
  }
  return Refuse(ERROR_INVALID_WINDOW_HANDLE);
}

}  // namespace qor::window
