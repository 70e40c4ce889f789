// Whether the process that wrote a window's record still runs. A record names its process by
// pid and start time, since a pid is reused once its process has gone. Asked at every look at
// another process's window, and the answer must change the moment that process ends or is
// killed: each process met is opened once as a pidfd (its start time checked once, against
// /proc), and from then on only the pidfd is asked, in a poll that returns at once.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <vector>

namespace qor::window {

// This process's id, without a system call each time (a child of fork has its own).
pid_t OwnPid();

// Start time of a process (clock ticks since boot), 0 when there is no such process.
uint64_t ProcessStartTime(pid_t pid);
uint64_t OwnProcessStartTime();

struct ProcessName {
  pid_t pid = 0;
  uint64_t startTime = 0;
};

bool IsProcessAlive(pid_t pid, uint64_t startTime);
// The same for several at once: one poll for all the processes met before.
std::vector<bool> AreProcessesAlive(std::span<const ProcessName> processes);
// Lets go of the pidfds of processes other than these (those whose windows are all gone are
// not asked about again).
void WatchOnly(std::span<const pid_t> pids);

}  // namespace qor::window
