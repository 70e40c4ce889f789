// What a program at rest pays for one timer wake: a window thread waiting in GetMessage for its
// window's WM_TIMER, beside a bare thread waiting in poll on a timerfd of the same period (the
// floor: the kernel's timer, the switch in and out, and one read). Each iteration is one wake;
// `cpu_us` is the processor time of every thread of the process per wake, which is what a
// device at rest pays: the wall time is the period. Longer periods leave the caches as cold as
// a program's once-a-second tick finds them.
#include "temp_device.h"

#include <win/window.h>

#include <benchmark/benchmark.h>

#include <poll.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>

namespace {

double ProcessCpuMicroseconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

void ReportCpuPerWake(benchmark::State& state, double cpuUs) {
  state.counters["cpu_us"] = benchmark::Counter(cpuUs, benchmark::Counter::kAvgIterations);
}

void BM_TimerfdWake(benchmark::State& state) {
  const long periodMs = state.range(0);
  const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
  const timespec period{periodMs / 1000, (periodMs % 1000) * 1000000};
  const itimerspec every{period, period};
  timerfd_settime(fd, 0, &every, nullptr);
  double cpu = 0;
  for (auto _ : state) {
    const double start = ProcessCpuMicroseconds();
    pollfd wait{fd, POLLIN, 0};
    poll(&wait, 1, -1);
    uint64_t expirations = 0;
    if (read(fd, &expirations, sizeof expirations) != sizeof expirations) state.SkipWithError("timerfd read");
    cpu += ProcessCpuMicroseconds() - start;
  }
  close(fd);
  ReportCpuPerWake(state, cpu);
}

LRESULT CALLBACK CountsTimers(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER) {
    auto* count = reinterpret_cast<int*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    ++*count;
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void BM_WindowTimerWake(benchmark::State& state) {
  static qor::test::TempDevice device;
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = CountsTimers;
    wc.lpszClassName = u"TimerWakeBench";
    return RegisterClassW(&wc) != 0;
  }();
  HWND window = registered ? CreateWindowExW(0, u"TimerWakeBench", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr)
                           : nullptr;
  if (!window) {
    state.SkipWithError("no window");
    return;
  }
  int timers = 0;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&timers));
  SetTimer(window, 1, static_cast<UINT>(state.range(0)), nullptr);
  double cpu = 0;
  MSG msg;
  for (auto _ : state) {
    const double start = ProcessCpuMicroseconds();
    const int before = timers;
    while (timers == before && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    cpu += ProcessCpuMicroseconds() - start;
  }
  KillTimer(window, 1);
  DestroyWindow(window);
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  ReportCpuPerWake(state, cpu);
}

// Periods of 20 ms (caches warm) and 250 ms (as cold as a tick at rest finds them); a fixed
// number of wakes each, about two seconds.
BENCHMARK(BM_TimerfdWake)->Arg(20)->Iterations(100)->UseRealTime();
BENCHMARK(BM_TimerfdWake)->Arg(250)->Iterations(8)->UseRealTime();
BENCHMARK(BM_WindowTimerWake)->Arg(20)->Iterations(100)->UseRealTime();
BENCHMARK(BM_WindowTimerWake)->Arg(250)->Iterations(8)->UseRealTime();

}  // namespace
