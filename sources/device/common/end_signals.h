// How the device's programs are asked to end: SIGTERM, SIGINT or SIGHUP, taken by one waiting
// thread rather than a handler, so that ending runs as ordinary code.
#pragma once

#include <pthread.h>
#include <signal.h>

namespace qor::device {

// Blocks the end signals in the calling thread and in every thread it makes from now on (call
// it first in main); wait for them with sigwait on the set returned.
inline sigset_t BlockEndSignals() {
  sigset_t endSignals;
  sigemptyset(&endSignals);
  sigaddset(&endSignals, SIGTERM);
  sigaddset(&endSignals, SIGINT);
  sigaddset(&endSignals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);
  return endSignals;
}

}  // namespace qor::device
