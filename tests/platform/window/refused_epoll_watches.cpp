// The program's own epoll_ctl: the platform's libraries call it through the dynamic linker,
// which finds a definition in the program before the C library's, so the refusal reaches the
// listener without a hook in the platform. Everything not refused goes to the kernel as is.
#include "refused_epoll_watches.h"

#include <sys/epoll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

std::atomic<bool> g_refuse{false};
std::atomic<long> g_refused{0};

bool IsSocket(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

namespace qor::test {

void RefuseSocketWatches(bool refuse) { g_refuse = refuse; }
long RefusedSocketWatches() { return g_refused; }

}  // namespace qor::test

extern "C" __attribute__((visibility("default"))) int epoll_ctl(int epfd, int op, int fd, epoll_event* event) {
  if (op == EPOLL_CTL_ADD && g_refuse && IsSocket(fd)) {
    ++g_refused;
    errno = ENOSPC;
    return -1;
  }
  return static_cast<int>(syscall(SYS_epoll_ctl, epfd, op, fd, event));
}
