// The device's service host: starts the registered device services and runs them until it is
// asked to end (SIGTERM, SIGINT or SIGHUP), then stops them, the last started first.
#include <signal.h>

#include <cstdio>

#include "ServiceHost.h"
#include "end_signals.h"

int main() {
  // Every thread made from here on inherits the mask, so the signals reach only the wait below.
  const sigset_t endSignals = qor::device::BlockEndSignals();

  CServiceHost host;
  if (!host.Open()) {
    std::fprintf(stderr, "servicehost: another service host runs on this device, or its window failed\n");
    return 1;
  }
  host.StartRegistered();
  std::fprintf(stderr, "servicehost: %zu service(s) running\n", host.RunningPrefixes().size());
  int received = 0;
  sigwait(&endSignals, &received);
  host.StopAll();
  return 0;
}
