// The screen program. Usage: screen [--headless] [--scale <factor>]
// Shows the device's screen in a desktop window when a display is there (DISPLAY or
// WAYLAND_DISPLAY set, and not --headless), else runs headless; either way it keeps the
// composed screen up to date and answers its control socket until SIGTERM, SIGINT or SIGHUP.
#include "control_commands.h"
#include "control_server.h"
#include "end_signals.h"
#include "screen_composer.h"
#include "sdl_display.h"

#include <win/kernel.h>
#include <win/screen_link.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

using namespace qor::screen;

std::atomic<bool> ending{false};
std::atomic<bool> displayShown{false};

// Until the task bar's clock shows the next minute.
int MsToNextMinute() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return (60 - now.wSecond) * 1000 - now.wMilliseconds + 20;
}

void WaitForEndSignal(sigset_t signals) {
  int received = 0;
  sigwait(&signals, &received);
  ending = true;
  qor::device::EndAfterGrace(received);
  if (displayShown) SdlDisplay::Wake(true);
  qor::screen_link::NotifyScreenChange();  // wakes a headless loop waiting for the screen
}

void RunHeadless(ScreenComposer& composer) {
  while (!ending) {
    const uint64_t seen = qor::screen_link::ScreenSequence();
    composer.Refresh();
    qor::screen_link::WaitForScreenChange(seen, static_cast<DWORD>(MsToNextMinute()));
  }
}

void RunWithDisplay(ScreenComposer& composer, SdlDisplay& display) {
  // The window's events and the screen's changes are waited for together: a watcher passes each
  // change of the screen on as a window event.
  std::thread watcher([] {
    uint64_t seen = qor::screen_link::ScreenSequence();
    while (!ending) {
      if (!qor::screen_link::WaitForScreenChange(seen, static_cast<DWORD>(MsToNextMinute())) && ending) break;
      seen = qor::screen_link::ScreenSequence();  // read before waking, so no change is missed
      SdlDisplay::Wake(false);
    }
  });
  composer.Refresh();
  display.Present(composer);
  while (!ending && display.HandleEvents(MsToNextMinute())) {
    composer.Refresh();
    display.Present(composer);
  }
  ending = true;
  qor::screen_link::NotifyScreenChange();
  watcher.join();
}

bool HasDesktop() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char** argv) {
  bool headless = !HasDesktop();
  DisplayOptions options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--headless") == 0) {
      headless = true;
    } else if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
      options.scale = std::atof(argv[++i]);
      if (options.scale <= 0 || options.scale > 16) {
        std::fprintf(stderr, "screen: --scale takes a factor above 0 and up to 16\n");
        return 2;
      }
    } else {
      std::fprintf(stderr, "usage: screen [--headless] [--scale <factor>]\n");
      return 2;
    }
  }

  // The end signals are taken by one thread; every other thread has them blocked.
  const sigset_t signals = qor::device::BlockEndSignals();

  ScreenComposer composer(DeviceGeometry());
  ControlCommands commands(&composer);
  ControlServer server;
  std::string error;
  if (!server.Start(ControlSocketPath(), [&](const std::string& line) { return commands.Run(line); }, &error)) {
    std::fprintf(stderr, "screen: %s\n", error.c_str());
    return 1;
  }
  // A forced end (a stuck main thread) still takes the control socket with it.
  static const std::string controlSocket = ControlSocketPath().string();
  at_quick_exit([] { ::unlink(controlSocket.c_str()); });
  std::unique_ptr<SdlDisplay> display;
  if (!headless) {
    display = SdlDisplay::Open(composer.Geometry(), options, &error);
    if (!display) std::fprintf(stderr, "screen: no display (%s); running headless\n", error.c_str());
  }
  displayShown = display != nullptr;
  std::thread signalWaiter(WaitForEndSignal, signals);
  signalWaiter.detach();

  if (display) RunWithDisplay(composer, *display);
  else RunHeadless(composer);

  commands.Cancel();
  server.Stop();
  displayShown = false;
  display.reset();
  return 0;
}
