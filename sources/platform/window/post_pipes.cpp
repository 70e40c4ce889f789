#include "post_pipes.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qor::window {
namespace {

// A program keeps one pipe to each process it posts to; a few more cover one that ends while its
// next is handed over (a device switched, a fork's).
constexpr size_t kMostPipesPerMaker = 4;
// Past this many, pipes with nothing in them whose maker has ended are let go as others come.
constexpr size_t kPipesBeforeSweep = 64;
// Read from one pipe in one round at most, so that one busy sender delays no other.
constexpr size_t kFramesPerRound = 256;

// A read end of our own for the pipe behind `fd`: a sender that kept a copy of the one it
// handed over shares that one's flags, and could make it blocking.
int OwnReadEnd(int fd) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  const int own = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (own < 0) return -1;
  struct stat handed {}, opened {};
  if (fstat(fd, &handed) != 0 || fstat(own, &opened) != 0 || handed.st_dev != opened.st_dev ||
      handed.st_ino != opened.st_ino || !S_ISFIFO(opened.st_mode)) {
    close(own);
    return -1;
  }
  return own;
}

bool MakerEnded(pid_t maker) { return kill(maker, 0) != 0 && errno == ESRCH; }

}  // namespace

PostPipes::~PostPipes() {
  for (Pipe& pipe : pipes_) close(pipe.fd);
}

void PostPipes::Adopt(int fd, pid_t maker) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) {
    close(fd);
    return;
  }
  const int own = OwnReadEnd(fd);
  close(fd);
  if (own < 0) return;
  MakeRoomFor(maker);
  Pipe pipe;
  pipe.fd = own;
  pipe.maker = maker;
  pipes_.push_back(std::move(pipe));
}

bool PostPipes::Unread(const Pipe& pipe) {
  if (!pipe.held.empty() || pipe.partialHave) return true;
  int waiting = 0;
  return ioctl(pipe.fd, FIONREAD, &waiting) != 0 || waiting > 0;
}

void PostPipes::MakeRoomFor(pid_t maker) {
  // Only a pipe with nothing in it goes: what a post is in stays until it is delivered. Its
  // sender, if it lives, finds it closed at its next post and hands over another.
  auto drop = [&](auto it) {
    close(it->fd);
    return pipes_.erase(it);
  };
  auto oldestEmptyOf = pipes_.end();
  size_t held = 0;
  for (auto it = pipes_.begin(); it != pipes_.end(); ++it) {
    if (it->maker != maker) continue;
    ++held;
    if (oldestEmptyOf == pipes_.end() && !Unread(*it)) oldestEmptyOf = it;
  }
  if (held >= kMostPipesPerMaker && oldestEmptyOf != pipes_.end()) drop(oldestEmptyOf);
  if (pipes_.size() < kPipesBeforeSweep) return;
  for (auto it = pipes_.begin(); it != pipes_.end();)
    it = !Unread(*it) && MakerEnded(it->maker) ? drop(it) : it + 1;
}

void PostPipes::Watch(std::vector<pollfd>& fds) const {
  // A pipe whose posts wait for room is not read (its hang-up would wake poll over and over):
  // the retry comes from poll's time limit.
  for (const Pipe& pipe : pipes_) fds.push_back({pipe.held.empty() && !pipe.ended ? pipe.fd : -1, POLLIN, 0});
}

bool PostPipes::Holding() const {
  return std::any_of(pipes_.begin(), pipes_.end(), [](const Pipe& pipe) { return !pipe.held.empty(); });
}

void PostPipes::Service(const pollfd* fds, size_t watched) {
  std::vector<Pipe> kept;
  kept.reserve(pipes_.size());
  for (size_t i = 0; i < pipes_.size(); ++i) {
    Pipe& pipe = pipes_[i];
    bool keep = true;
    if (!pipe.held.empty()) DeliverHeld(pipe);
    if (pipe.held.empty() && pipe.ended) keep = false;
    else if (pipe.held.empty() && (i >= watched || fds[i].revents)) keep = Read(pipe);
    if (keep) {
      kept.push_back(std::move(pipe));
    } else {
      close(pipe.fd);
    }
  }
  pipes_.swap(kept);
}

void PostPipes::DeliverHeld(Pipe& pipe) {
  while (!pipe.held.empty()) {
    if (deliver_(pipe.held.front()) == Taken::Full) return;
    pipe.held.pop_front();
  }
}

bool PostPipes::Hand(Pipe& pipe, const Frame& frame) {
  // Only what a post carries travels here.
  if (frame.magic != kFrameMagic || frame.payloadBytes != 0 ||
      (frame.kind != kPost && frame.kind != kThreadPost && frame.kind != kInput))
    return false;
  if (!pipe.held.empty() || deliver_(frame) == Taken::Full) pipe.held.push_back(frame);
  return true;
}

bool PostPipes::Read(Pipe& pipe) {
  unsigned char buffer[64 * sizeof(Frame)];
  for (size_t frames = 0; frames < kFramesPerRound && pipe.held.empty();) {
    // Whatever of a frame came before goes first, so frames are read whole.
    std::memcpy(buffer, pipe.partial, pipe.partialHave);
    const ssize_t n = read(pipe.fd, buffer + pipe.partialHave, sizeof buffer - pipe.partialHave);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
    if (n == 0) {
      // Every sender let go and all it wrote has been read: what a frame lacks never comes.
      pipe.ended = true;
      return !pipe.held.empty();
    }
    const size_t have = pipe.partialHave + static_cast<size_t>(n);
    size_t at = 0;
    for (; have - at >= sizeof(Frame); at += sizeof(Frame), ++frames) {
      Frame frame;
      std::memcpy(&frame, buffer + at, sizeof frame);
      if (!Hand(pipe, frame)) return false;
    }
    pipe.partialHave = have - at;
    std::memcpy(pipe.partial, buffer + at, pipe.partialHave);
  }
  return true;
}

}  // namespace qor::window
