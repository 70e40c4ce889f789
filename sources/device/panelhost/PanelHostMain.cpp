// The device's panel host, "\Windows\PanelHost.exe": shows one panel library's panel full
// screen below the task bar and runs until SIGTERM, SIGINT, SIGHUP or its window closes.
//   PanelHost.exe <library device path> <panel name> [--settings]
// With --settings the panel's settings dialog opens once the panel is there.
#include "end_signals.h"
#include "message_loop.h"
#include "panel_host.h"

#include <windows.h>
#include <win/screen_link.h>
#include <win/device_paths.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  const sigset_t endSignals = qor::device::BlockEndSignals();
  if (argc < 3) {
    std::fprintf(stderr, "usage: PanelHost.exe <library> <panel name> [--settings]\n");
    return 2;
  }
  const CString library = CString(qor::device::FromUtf8(argv[1]).c_str());
  const CString name = CString(qor::device::FromUtf8(argv[2]).c_str());
  const bool settings = argc >= 4 && std::strcmp(argv[3], "--settings") == 0;
  const RECT area{0, qor::screen_link::TaskBarHeight(), GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  CPanelHost host;
  if (!host.Open(library, name, area)) {
    std::fprintf(stderr, "PanelHost: cannot show the panel of %s\n", argv[1]);
    return 1;
  }
  if (settings) host.ShowSettings();
  return qor::device::RunUntilClosed(endSignals, host.Window());
}
