// A value that runs in a straight line from one number to another over a time, for fades.
#pragma once

#include <win/types.h>

namespace qor::globe {

struct GlobeTween {
  int from = 0, to = 0;
  DWORD duration = 0;
  DWORD start = 0;
  bool started = false;

  void Start(DWORD now) { start = now, started = true; }
  bool Running(DWORD now) const { return started && static_cast<LONG>(now - start) < static_cast<LONG>(duration); }
  // `to` once the time has run out (and before the tween ever started).
  int Value(DWORD now) const {
    if (!Running(now)) return to;
    const LONG elapsed = static_cast<LONG>(now - start);
    return from + static_cast<int>(static_cast<long long>(to - from) * (elapsed < 0 ? 0 : elapsed) / duration);
  }
};

}  // namespace qor::globe
