#include "process_liveness.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace qor::window {
namespace {

// Start time (field 22) and state (field 3) from /proc/<pid>/stat; false when there is no such
// process. One read into the stack.
bool ReadProcessStat(pid_t pid, uint64_t* startTime, char* state) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The fields wanted lie in the line's first few hundred bytes, whatever the rest holds.
  char line[1024];
  ssize_t n;
  do n = read(fd, line, sizeof line - 1);
  while (n < 0 && errno == EINTR);
  ::close(fd);
  if (n <= 0) return false;
  line[n] = 0;
  // The command name may hold spaces and parentheses; fields restart after the last ')'.
  const char* close = std::strrchr(line, ')');
  if (!close || close + 2 >= line + n) return false;
  *state = close[2];
  const char* p = close + 2;
  for (int field = 3; field < 22; ++field) {
    while (*p && *p != ' ') ++p;
    while (*p == ' ') ++p;
  }
  if (!*p) return false;
  *startTime = std::strtoull(p, nullptr, 10);
  return true;
}

// What /proc says now. A killed process stays a zombie until its parent reaps it; it handles
// nothing any more.
bool AliveByStat(pid_t pid, uint64_t startTime) {
  uint64_t start = 0;
  char state = 0;
  if (!ReadProcessStat(pid, &start, &state) || start != startTime) return false;
  return state != 'Z' && state != 'X';
}

// A process met before: a pidfd opened on it before its start time was read and found to be
// the one asked about, so the pidfd is that very process's.
struct Watched {
  pid_t pid;
  uint64_t startTime;
  int fd;
};

struct Watch {
  std::mutex lock;
  pid_t owner = 0;  // the process the pidfds were opened in
  std::vector<Watched> watched;
};

Watch& TheWatch() {
  static auto* watch = new Watch;  // outlives static destructors of other modules
  return *watch;
}

// A device runs a handful of processes. A table naming more (a careless or hostile writer
// naming every process of the machine) costs those beyond this the /proc read of each look,
// not a descriptor each.
constexpr size_t kMostWatched = 32;

// A pidfd reads as ready once its process has ended, a zombie included.
int PollNow(pollfd* fds, size_t count) {
  int n;
  do n = poll(fds, count, 0);
  while (n < 0 && errno == EINTR);
  return n;
}

// Lets go of the pidfds of processes that ended (and of all when poll itself fails: each is
// opened again when next asked about).
void Sweep(Watch& watch) {
  std::vector<pollfd> fds;
  for (const Watched& w : watch.watched) fds.push_back(pollfd{w.fd, POLLIN, 0});
  if (fds.empty()) return;
  const bool polled = PollNow(fds.data(), fds.size()) >= 0;
  std::vector<Watched> kept;
  for (size_t i = 0; i < fds.size(); ++i) {
    if (polled && fds[i].revents == 0) kept.push_back(watch.watched[i]);
    else close(watch.watched[i].fd);
  }
  watch.watched = std::move(kept);
}

// A process not watched yet: opened, its start time checked, and watched from then on.
bool Verify(Watch& watch, pid_t pid, uint64_t startTime) {
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return errno == ESRCH ? false : AliveByStat(pid, startTime);  // no pidfd to be had: as /proc says
  // The pid could have passed to another process between the open and the read; then the one
  // the pidfd holds has ended, and says so below.
  pollfd ended{fd, POLLIN, 0};
  if (!AliveByStat(pid, startTime) || PollNow(&ended, 1) != 0) {
    close(fd);
    return false;
  }
  if (watch.watched.size() >= kMostWatched) Sweep(watch);
  if (watch.watched.size() < kMostWatched) {
    watch.watched.push_back(Watched{pid, startTime, fd});
  } else {
    close(fd);
  }
  return true;
}

std::atomic<pid_t> g_ownPid{0};

void ForgetOwnPid() { g_ownPid.store(0, std::memory_order_relaxed); }

}  // namespace

pid_t OwnPid() {
  pid_t pid = g_ownPid.load(std::memory_order_relaxed);
  if (pid != 0) return pid;
  static const bool forgottenInAChild = pthread_atfork(nullptr, nullptr, &ForgetOwnPid) == 0;
  pid = getpid();
  if (forgottenInAChild) g_ownPid.store(pid, std::memory_order_relaxed);
  return pid;
}

uint64_t ProcessStartTime(pid_t pid) {
  uint64_t start = 0;
  char state = 0;
  return ReadProcessStat(pid, &start, &state) ? start : 0;
}

uint64_t OwnProcessStartTime() {
  static const uint64_t start = ProcessStartTime(getpid());
  return start;
}

bool IsProcessAlive(pid_t pid, uint64_t startTime) {
  const ProcessName one{pid, startTime};
  return AreProcessesAlive(std::span<const ProcessName>(&one, 1))[0];
}

std::vector<bool> AreProcessesAlive(std::span<const ProcessName> processes) {
  std::vector<bool> alive(processes.size(), false);
  const pid_t self = OwnPid();
  Watch& watch = TheWatch();
  std::lock_guard<std::mutex> guard(watch.lock);
  // A child of fork has its parent's pidfds, as numbers its own code may have closed and reused
  // since: it leaves them as they are and opens its own.
  if (watch.owner != self) {
    watch.watched.clear();
    watch.owner = self;
  }
  // The watched processes asked about, polled together.
  std::vector<pollfd> fds;
  for (const ProcessName& p : processes) {
    auto w = std::find_if(watch.watched.begin(), watch.watched.end(), [&](const Watched& x) { return x.pid == p.pid; });
    if (w == watch.watched.end()) continue;
    if (std::none_of(fds.begin(), fds.end(), [&](const pollfd& f) { return f.fd == w->fd; }))
      fds.push_back(pollfd{w->fd, POLLIN, 0});
  }
  if (!fds.empty()) {
    const bool polled = PollNow(fds.data(), fds.size()) >= 0;
    for (const pollfd& f : fds) {
      if (polled && f.revents == 0) continue;
      close(f.fd);
      std::erase_if(watch.watched, [&](const Watched& x) { return x.fd == f.fd; });
    }
  }
  for (size_t i = 0; i < processes.size(); ++i) {
    const ProcessName& p = processes[i];
    if (p.pid == self) {
      alive[i] = p.startTime == OwnProcessStartTime();
    } else if (p.pid > 0) {
      auto w = std::find_if(watch.watched.begin(), watch.watched.end(), [&](const Watched& x) { return x.pid == p.pid; });
      // A watched process under that pid that runs and started at another time holds the pid
      // now: the one asked about has gone.
      alive[i] = w != watch.watched.end() ? w->startTime == p.startTime : Verify(watch, p.pid, p.startTime);
    }
  }
  return alive;
}

void WatchOnly(std::span<const pid_t> pids) {
  Watch& watch = TheWatch();
  std::lock_guard<std::mutex> guard(watch.lock);
  if (watch.owner != OwnPid()) return;
  std::erase_if(watch.watched, [&](const Watched& w) {
    if (std::find(pids.begin(), pids.end(), w.pid) != pids.end()) return false;
    close(w.fd);
    return true;
  });
}

}  // namespace qor::window
