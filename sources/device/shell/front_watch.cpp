#include "front_watch.h"

#include <win/screen_link.h>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A descriptor of the process that stays its own whatever pid the process's number goes to
// next; -1 when the kernel gives none.
int OpenProcessDescriptor(DWORD pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
#else
  (void)pid;
  return -1;
#endif
}

bool ProcessEnded(int fd) {
  pollfd watched{fd, POLLIN, 0};
  return poll(&watched, 1, 0) != 0;  // readable once it ended; an error counts as ended too
}

}  // namespace

CFrontWatch::~CFrontWatch() { StopWatchingProcess(); }

CFrontWatch::Mark CFrontWatch::Take() {
  Mark mark;
  mark.screenSequence = qor::screen_link::ScreenSequence();
  mark.foreground = qor::screen_link::StoredForegroundWindow();
  return mark;
}

bool CFrontWatch::Changed(const Mark& now) const {
  if (!m_settled || now.screenSequence != m_mark.screenSequence || now.foreground != m_mark.foreground) return true;
  return m_processFd >= 0 && ProcessEnded(m_processFd);
}

void CFrontWatch::Settle(const Mark& mark, HWND front, DWORD frontProcess) {
  StopWatchingProcess();
  m_mark = mark;
  m_settled = true;
  if (front == nullptr || frontProcess == 0) return;
  m_processFd = OpenProcessDescriptor(frontProcess);
  // The number may have passed to another process since the look, if the one looked at ended
  // meanwhile: the window still there now says the descriptor is of its process. Without one,
  // nothing is settled and every tick looks again.
  if (m_processFd < 0 || !IsWindow(front)) {
    StopWatchingProcess();
    m_settled = false;
  }
}

void CFrontWatch::StopWatchingProcess() {
  if (m_processFd >= 0) close(m_processFd);
  m_processFd = -1;
}
