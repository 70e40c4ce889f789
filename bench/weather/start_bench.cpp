// From starting Nimbra.exe to its first painted Weather page, on a running device (service host,
// headless screen, the generated cities database, one followed city whose forecast is stored):
// the screen is read back until it shows the page that a settled start shows. The figure
// includes the read-back's own steps (a PNG of the screen each time, some 20 ms).
//
// Beside it, the baseline: the same measure for a program that only opens a full-screen window
// and paints it one colour, on the same platform libraries. What the weather program adds to
// start-up is the difference.
#include "nimbra_device.h"
#include "test_paths.h"

#include <benchmark/benchmark.h>

#include <win/window.h>

#include <spawn.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

class StartSession : public qor::test::NimbraDevice {
 public:
  void Begin() { SetUp(); }
  void End() { TearDown(); }
  void TestBody() override {}

  bool Prepare() { return StartDevice() && FollowCity(2950159, u"Berlin", u"DE"); }

  pid_t StartBareWindow() {
    const std::string path = qor::test::BuildOutput("bare_window_program").string();
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    return posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) == 0 ? pid : 0;
  }

  // The window of the program last started, waited for a few seconds.
  HWND WaitForProgramWindow(bool bare) {
    if (!bare) return WaitForWindow();
    for (int i = 0; i < 500; ++i) {
      if (HWND hwnd = FindWindowW(u"BareStartWindow", nullptr)) return hwnd;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
  }

  // Starts a program and waits until the screen shows `page` (its settled picture when 0); the
  // time taken, or a negative one when the program or its picture did not come.
  double StartOnce(bool bare, uint64_t page, uint64_t* shown) {
    const auto begin = Clock::now();
    const pid_t pid = bare ? StartBareWindow() : StartNimbra("");
    if (!pid) return -1;
    uint64_t hash = 0;
    double seconds = -1;
    if (page == 0) {
      WaitForProgramWindow(bare);
      hash = Shot("start_settled").Hash();
      seconds = 0;
    } else {
      std::vector<uint8_t> png;
      qor::test::Picture picture;
      while (Clock::now() - begin < std::chrono::seconds(10)) {
        if (Call("screen", nullptr, &png) && qor::test::DecodePng(png, &picture) && picture.Hash() == page) {
          seconds = std::chrono::duration<double>(Clock::now() - begin).count();
          hash = page;
          break;
        }
      }
    }
    if (shown) *shown = hash;
    if (HWND window = WaitForProgramWindow(bare)) PostMessageW(window, WM_CLOSE, 0, 0);
    WaitExit(pid);
    return seconds;
  }
};

void MeasureStarts(benchmark::State& state, bool bare) {
  StartSession session;
  session.Begin();
  uint64_t page = 0;
  if (!session.Prepare() || session.StartOnce(bare, 0, &page) < 0 || page == 0) {
    state.SkipWithError("the device or the program did not start");
    session.End();
    return;
  }
  for (auto _ : state) {
    const double seconds = session.StartOnce(bare, page, nullptr);
    if (seconds < 0) {
      state.SkipWithError("the settled picture did not show");
      break;
    }
    state.SetIterationTime(seconds);
  }
  session.End();
}

void BM_StartToFirstWeatherPage(benchmark::State& state) { MeasureStarts(state, false); }
BENCHMARK(BM_StartToFirstWeatherPage)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

void BM_BaselineStartToFirstPaintOfABareWindow(benchmark::State& state) { MeasureStarts(state, true); }
BENCHMARK(BM_BaselineStartToFirstPaintOfABareWindow)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace
