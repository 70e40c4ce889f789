// From starting Nimbra.exe to its first painted Weather page, on a running device (service host,
// headless screen, the generated cities database, one followed city whose forecast is stored):
// the screen is read back until it shows the page that a settled start shows. The figure
// includes the read-back's own steps (a PNG of the screen each time).
#include "nimbra_device.h"

#include <benchmark/benchmark.h>

#include <win/window.h>

#include <chrono>

namespace {

class StartSession : public qor::test::NimbraDevice {
 public:
  void Begin() { SetUp(); }
  void End() { TearDown(); }
  void TestBody() override {}

  bool Prepare() { return StartDevice() && FollowCity(2950159, u"Berlin", u"DE"); }

  // Starts the program and waits until the screen shows `page` (any picture when 0); the time
  // taken, or a negative one when the program or its page did not come.
  double StartOnce(uint64_t page, uint64_t* shown) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = StartNimbra("");
    if (!pid) return -1;
    uint64_t hash = 0;
    double seconds = -1;
    if (page == 0) {
      WaitForWindow();
      hash = Shot("start_settled").Hash();
      seconds = 0;
    } else {
      std::vector<uint8_t> png;
      qor::test::Picture picture;
      while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        if (Call("screen", nullptr, &png) && qor::test::DecodePng(png, &picture) && picture.Hash() == page) {
          seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
          hash = page;
          break;
        }
      }
    }
    if (shown) *shown = hash;
    if (HWND window = WaitForWindow()) PostMessageW(window, WM_CLOSE, 0, 0);
    WaitExit(pid);
    return seconds;
  }
};

void BM_StartToFirstWeatherPage(benchmark::State& state) {
  StartSession session;
  session.Begin();
  uint64_t page = 0;
  if (!session.Prepare() || session.StartOnce(0, &page) < 0 || page == 0) {
    state.SkipWithError("the device or the program did not start");
    session.End();
    return;
  }
  for (auto _ : state) {
    const double seconds = session.StartOnce(page, nullptr);
    if (seconds < 0) {
      state.SkipWithError("the Weather page did not show");
      break;
    }
    state.SetIterationTime(seconds);
  }
  session.End();
}
BENCHMARK(BM_StartToFirstWeatherPage)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace
