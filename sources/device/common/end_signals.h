// How the device's programs are asked to end: SIGTERM, SIGINT or SIGHUP, taken by one waiting
// thread rather than a handler, so that ending runs as ordinary code.
#pragma once

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <thread>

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

// For the thread that took an end signal, once it has asked the program to end: a program still
// running `graceMs` later (its main thread stuck in a call that does not return) ends then, with
// 128 + the signal, running only the quick-exit handlers (the window layer's removes the
// process's socket).
inline void EndAfterGrace(int signal, int graceMs = 5000) {
  std::thread([signal, graceMs] {
    std::this_thread::sleep_for(std::chrono::milliseconds(graceMs));
    std::quick_exit(128 + signal);
  }).detach();
}

}  // namespace qor::device
