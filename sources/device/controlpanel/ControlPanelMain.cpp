// The device's Control Panel, "\Windows\ctlpnl.exe": the entries of the applets in \Windows
// ("*.cpl"), each opened by a tap or Enter; runs until SIGTERM, SIGINT, SIGHUP or its window
// closes. One runs at a time.
//   ctlpnl.exe [--report <host file>]
// With --report it writes one line per entry once the applets are loaded:
//   entry <name>|<info>|<icon width>x<icon height>|<record size>
#include "control_panel_window.h"
#include "end_signals.h"
#include "message_loop.h"

#include <win/imagelist.h>
#include <win/screen_link.h>
#include <win/device_paths.h>

#include <cstdio>
#include <cstring>
#include <thread>

namespace {

void Report(const CControlPanelApplets& applets, const char* path) {
  FILE* out = std::fopen(path, "w");
  if (out == nullptr) return;
  for (const CONTROL_PANEL_ENTRY& entry : applets.Entries()) {
    qor::icons::IconPixels pixels;
    qor::icons::ReadIconPixels(entry.icon, &pixels);
    std::fprintf(out, "entry %s|%s|%dx%d|%u\n", qor::device::ToUtf8(static_cast<LPCWSTR>(entry.name)).c_str(),
                 qor::device::ToUtf8(static_cast<LPCWSTR>(entry.info)).c_str(), pixels.width, pixels.height,
                 static_cast<unsigned>(entry.recordSize));
  }
  std::fclose(out);
}

}  // namespace

int main(int argc, char** argv) {
  const sigset_t endSignals = qor::device::BlockEndSignals();
  const char* report = argc >= 3 && std::strcmp(argv[1], "--report") == 0 ? argv[2] : nullptr;
  // One Control Panel on the device: a second start (Start > Settings again) brings the running
  // one to the front instead of opening another over it.
  if (const HWND running = FindWindowW(CControlPanelWindow::kWindowClass, nullptr)) {
    SetForegroundWindow(running);
    return 0;
  }
  const RECT area{0, qor::screen_link::TaskBarHeight(), GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  CControlPanelWindow panel;
  if (!panel.Create(area)) {
    std::fprintf(stderr, "ctlpnl: cannot make its window\n");
    return 1;
  }
  if (report != nullptr) Report(panel.Applets(), report);
  const HWND window = panel.Window();
  return qor::device::RunUntilClosed(endSignals, window, true);
}
