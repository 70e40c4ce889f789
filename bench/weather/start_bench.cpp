// From starting Nimbra.exe to its first painted Weather page, on a running device (service host,
// headless screen, the generated cities database, one followed city whose forecast is stored):
// the screen is read back until it shows the page that a settled start shows. The time taken is
// that of the screen change that picture came with, not that of the read-back which saw it: a PNG
// of the screen takes some 20 ms, so timing the read-back would count the read-backs a start
// needed rather than the start (a paint a millisecond late cost a whole read-back more).
// Read-backs begin only once the program says it has painted (a line in its output): each one
// keeps the screen program and this one busy for those 20 ms, and on two cores read-backs made
// while the program starts took most of the processor time the start was measured with.
//
// Beside it, the baseline: the same measure for a program that only opens a full-screen window
// and paints it one colour, on the same platform libraries. What the weather program adds to
// start-up is the difference.
//
// The weather program runs with its start-up trace on (QOR_STARTUP_TRACE=1, its debug output
// caught in a file), and the start's phases are reported as counters: each phase's milliseconds
// (the median over the iterations) as the trace names it, and "before main" - from the spawn to
// the program's entry, the loading and relocating of its libraries - as the wall time to the
// first painted page less the trace's own time to it.
#include "nimbra_device.h"
#include "test_paths.h"

#include <benchmark/benchmark.h>

#include <win/screen_link.h>
#include <win/window.h>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Notes when the device's screen change counter first showed each value it is seen to take.
class ScreenChangeTimes {
 public:
  ScreenChangeTimes() : watcher_([this] { Watch(); }) {}
  ~ScreenChangeTimes() {
    stop_ = true;
    qor::screen_link::NotifyScreenChange();
    watcher_.join();
  }

  // When the counter had reached `sequence`, at the latest.
  Clock::time_point Reached(uint64_t sequence) {
    std::lock_guard<std::mutex> guard(lock_);
    for (const auto& [seen, at] : seen_)
      if (seen >= sequence) return at;
    return Clock::now();
  }

 private:
  void Watch() {
    uint64_t last = 0;
    while (!stop_) {
      const uint64_t now = qor::screen_link::ScreenSequence();
      if (now != last) {
        std::lock_guard<std::mutex> guard(lock_);
        seen_.emplace_back(now, Clock::now());
        last = now;
      }
      qor::screen_link::WaitForScreenChange(last, 100);
    }
  }

  std::atomic<bool> stop_{false};
  std::mutex lock_;
  std::vector<std::pair<uint64_t, Clock::time_point>> seen_;
  std::thread watcher_;
};

class StartSession : public qor::test::NimbraDevice {
 public:
  void Begin() { SetUp(); }
  void End() { TearDown(); }
  void TestBody() override {}

  bool Prepare() { return StartDevice() && FollowCity(2950159, u"Berlin", u"DE"); }

  // The weather program with its start-up trace written to `trace`.
  pid_t StartTracedNimbra(const std::string& trace) { return StartTraced(program_, trace, true); }

  // The bare window, its output (it says when it has painted) written to `trace`.
  pid_t StartBareWindow(const std::string& trace) {
    return StartTraced(qor::test::BuildOutput("bare_window_program").string(), trace, false);
  }

  // `program` with its debug output written to `trace` (when one is named).
  pid_t StartTraced(std::string program, const std::string& trace, bool startupTrace) {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
      if (std::strncmp(*e, "QOR_STARTUP_TRACE=", 18) != 0) environment.emplace_back(*e);
    if (startupTrace) environment.emplace_back("QOR_STARTUP_TRACE=1");
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!trace.empty())
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, trace.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    return started ? pid : 0;
  }

  // Waits, a screen change at a time, until the program's output holds `mark`; false when it did
  // not come before `deadline`.
  static bool WaitForMark(const std::string& output, const std::string& mark, Clock::time_point deadline) {
    for (;;) {
      const uint64_t seen = qor::screen_link::ScreenSequence();
      std::ifstream in(output);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (text.find(mark) != std::string::npos) return true;
      if (Clock::now() >= deadline) return false;
      qor::screen_link::WaitForScreenChange(seen, 20);
    }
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
  // The time the read-back that saw the picture came back, of the last StartOnce.
  double seenByReadBack = 0;

  double StartOnce(bool bare, uint64_t page, uint64_t* shown, const std::string& trace = {}) {
    ScreenChangeTimes changes;
    const auto begin = Clock::now();
    const pid_t pid = bare ? StartBareWindow(trace) : trace.empty() ? StartNimbra("") : StartTracedNimbra(trace);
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
      const auto deadline = begin + std::chrono::seconds(10);
      WaitForMark(trace, bare ? "bare window painted" : "run: first page painted", deadline);
      while (Clock::now() < deadline) {
        // A picture taken while the screen did not change is the screen as that change left it.
        const uint64_t before = qor::screen_link::ScreenSequence();
        if (Call("screen", nullptr, &png) && qor::test::DecodePng(png, &picture) && picture.Hash() == page &&
            qor::screen_link::ScreenSequence() == before) {
          seconds = std::chrono::duration<double>(changes.Reached(before) - begin).count();
          seenByReadBack = std::chrono::duration<double>(Clock::now() - begin).count();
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

// The phases of a trace file: "~~~ <since entry> (+<since the phase before>) : <phase>" lines.
std::vector<std::pair<std::string, int>> ReadPhases(const std::string& trace) {
  std::vector<std::pair<std::string, int>> phases;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    int since = 0, step = 0;
    char name[200] = {};
    if (std::sscanf(line.c_str(), "~~~ %d (+%d) : %199[^\n]", &since, &step, name) == 3) phases.emplace_back(name, step);
  }
  return phases;
}

int SinceEntry(const std::string& trace, const std::string& phase) {
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    int since = 0, step = 0;
    char name[200] = {};
    if (std::sscanf(line.c_str(), "~~~ %d (+%d) : %199[^\n]", &since, &step, name) == 3 && name == phase) return since;
  }
  return -1;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void MeasureStarts(benchmark::State& state, bool bare) {
  StartSession session;
  session.Begin();
  const std::string trace = (std::filesystem::temp_directory_path() / ("start-trace-" + std::to_string(::getpid()))).string();
  uint64_t page = 0;
  if (!session.Prepare() || session.StartOnce(bare, 0, &page, bare ? trace : std::string()) < 0 || page == 0) {
    state.SkipWithError("the device or the program did not start");
    session.End();
    return;
  }
  std::map<std::string, std::vector<double>> phases;
  for (auto _ : state) {
    const double seconds = session.StartOnce(bare, page, nullptr, trace);
    if (seconds < 0) {
      state.SkipWithError("the settled picture did not show");
      break;
    }
    state.SetIterationTime(seconds);
    phases["seen by the read-back"].push_back(session.seenByReadBack * 1000);
    if (bare) continue;
    for (const auto& [name, ms] : ReadPhases(trace)) phases[name].push_back(ms);
    const int painted = SinceEntry(trace, "run: first page painted");
    if (painted >= 0) phases["before main"].push_back(seconds * 1000 - painted);
  }
  for (const auto& [name, values] : phases) state.counters[name] = Median(values);
  if (!trace.empty()) std::remove(trace.c_str());
  session.End();
}

void BM_StartToFirstWeatherPage(benchmark::State& state) { MeasureStarts(state, false); }
BENCHMARK(BM_StartToFirstWeatherPage)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

void BM_BaselineStartToFirstPaintOfABareWindow(benchmark::State& state) { MeasureStarts(state, true); }
BENCHMARK(BM_BaselineStartToFirstPaintOfABareWindow)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace
