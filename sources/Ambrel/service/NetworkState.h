// Whether the device is on a network, and whether that network is a desktop link.
#pragma once

#include <win/types.h>

namespace qor::ambrel {

enum : int {
  NETWORK_UNKNOWN = -1,  // before the first check
  NETWORK_OFFLINE = 0,
  NETWORK_DESKTOP = 1,   // connected through a desktop link (cradle)
  NETWORK_ONLINE = 2,
};

// From the addresses of this host's own name: the first one outside 127.0.0.0/8 means online.
// A name that can't be resolved counts as offline.
int GetNetworkState();
// Puts a state of the caller's own in place of the interfaces' (tests drive the watch with it);
// null gives the interfaces back.
using NetworkProbe = int (*)();
void SetNetworkProbe(NetworkProbe probe);
bool IsDesktopLinked();
// What a state means, as the service's trace says it: "not checked yet", "offline",
// "desktop link", "online" ("unknown" for any other number).
const char* NetworkStateName(int state);

// A change worth a run: from a known state to another, connected one. The first check after
// start only learns the state.
bool IsConnectChange(int oldState, int newState);

struct NETWORK_RUN {
  bool run;
  bool scheduled;
};
// The run a connection starts: with the network bit of the Schedule word, a scheduled run, or an
// unscheduled one on a desktop link; otherwise a scheduled run when there is a period.
NETWORK_RUN RunOnConnect(int newState, UINT32 schedule);

}  // namespace qor::ambrel
