// The shell container stand-in, "\Windows\Lintara.exe": hosts the home-screen item as an
// embedded item with its tab icon, plug-in icon and day icons, and runs until SIGTERM, SIGINT,
// SIGHUP or its window closes.
//   Lintara.exe [--report <host file> [<seconds>]]
// With --report it waits (up to the seconds, 20 by default) for the item's forecast, writes what
// the item answered, one fact a line, and ends:
//   range <first> <last> | day <d> <answer> <day temperature> <night temperature> <icon hash>
//   plugin <hash of the 16-bit picture> | tab <1 when the tab icon loaded> | show <answer of day 0>
//   menu <the Weather menu's line, see WeatherMenuLine> | shown <the item names it asked to show>
#include "container_window.h"
#include "end_signals.h"
#include "message_loop.h"

#include <win/screen_link.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

uint64_t Hash(const void* data, size_t size) {
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < size; ++i) h = (h ^ static_cast<const uint8_t*>(data)[i]) * 1099511628211ull;
  return h;
}

void Pump(DWORD ms) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < ms) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(20);
  }
}

int Report(CContainerWindow& container, const char* path, int seconds) {
  RANGE_QUERY range{};
  bool ready = false;
  for (int i = 0; i < seconds * 10 && !ready; ++i) {
    Pump(100);
    ready = container.QueryDays(range) && !container.Days().empty() && container.Days()[0].answer;
  }
  FILE* out = std::fopen(path, "w");
  if (!out) return 1;
  if (ready) std::fprintf(out, "range %d %d\n", range.firstDay, range.lastDay);
  for (const DAY_ICON& day : container.Days())
    std::fprintf(out, "day %d %u %d %d %016llx\n", day.day, static_cast<unsigned>(day.answer), day.dayTemperature,
                 day.nightTemperature, static_cast<unsigned long long>(Hash(day.pixels.data(), day.pixels.size())));
  const std::vector<WORD> picture = container.PluginPicture();
  std::fprintf(out, "plugin %016llx\n", static_cast<unsigned long long>(Hash(picture.data(), picture.size() * 2)));
  std::fprintf(out, "tab %d\n", container.TabIcon() ? 1 : 0);
  std::fprintf(out, "show %u\n", static_cast<unsigned>(container.ShowDay(0)));
  std::fprintf(out, "menu %s\n", container.WeatherMenuLine().c_str());
  std::string shown;
  for (const std::u16string& item : container.ShowRequests())
    for (char16_t c : item) shown += c < 0x80 ? static_cast<char>(c) : '?';
  std::fprintf(out, "shown %s\n", shown.c_str());
  std::fclose(out);
  return ready ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv) {
  const sigset_t endSignals = qor::device::BlockEndSignals();
  const char* report = argc >= 3 && std::strcmp(argv[1], "--report") == 0 ? argv[2] : nullptr;
  const int seconds = argc >= 4 ? std::atoi(argv[3]) : 20;
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  CContainerWindow container;
  if (!container.Create(RECT{0, qor::screen_link::TaskBarHeight(), width, height})) {
    std::fprintf(stderr, "Lintara: cannot host \\Windows\\Tessoly.dll\n");
    return 1;
  }
  if (report) return Report(container, report, seconds > 0 ? seconds : 20);
  return qor::device::RunUntilClosed(endSignals, container.Window());
}
