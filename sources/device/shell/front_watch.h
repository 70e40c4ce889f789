// Whether the window in front may have changed since the Today screen last looked at it. The
// screen program already keeps, in memory every process of the device shares, a counter of every
// change it could show (a window made, moved, shown, hidden, restacked or brought to the front)
// and the foreground window. While neither moved and the front window's process still runs, the
// front is as it was, and nobody's window record needs reading. A process that ends without a
// word (killed) moves neither: its end is seen through a descriptor of that process, which
// polls readable once it has ended.
#pragma once

#include <windows.h>

#include <cstdint>

class CFrontWatch {
 public:
  struct Mark {
    uint64_t screenSequence = 0;
    HWND foreground = nullptr;  // as stored: unchecked, only ever compared
  };

  CFrontWatch() = default;
  ~CFrontWatch();
  CFrontWatch(const CFrontWatch&) = delete;
  CFrontWatch& operator=(const CFrontWatch&) = delete;

  // What a look at the front depends on, cheap to take (no file read, no system call). Taken
  // before the look, so that a change made while it runs is seen at the next.
  static Mark Take();
  // Whether a look might now find the front other than the look settled last.
  bool Changed(const Mark& now) const;
  // The look that followed `mark` found `front` in front, a window of process `frontProcess`
  // when that is another program (0: none, or this process's own window).
  void Settle(const Mark& mark, HWND front, DWORD frontProcess);

 private:
  void StopWatchingProcess();

  bool m_settled = false;
  Mark m_mark;
  int m_processFd = -1;  // the front window's process, when it is another program's
};
