// A SetEvent -> waiting-thread hand-off (a ping-pong of two automatic events between two
// threads) while N other threads of the process sit in waits on events of their own, as a
// program's queue worker, watchdog, window thread and listener do. Each iteration is two
// hand-offs. A waiter that a change of some other object wakes shows up here as time (it
// competes for the wait lock and the cores) and as CPU burnt by the idle threads.
#include <win/kernel.h>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <vector>

namespace {

struct Pair {
  HANDLE ping = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  HANDLE pong = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  HANDLE stop = CreateEvent(nullptr, TRUE, FALSE, nullptr);
};

DWORD WINAPI Answer(LPVOID p) {
  auto* pair = static_cast<Pair*>(p);
  HANDLE wakers[] = {pair->stop, pair->ping};
  while (WaitForMultipleObjects(2, wakers, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) SetEvent(pair->pong);
  return 0;
}

DWORD WINAPI IdleWait(LPVOID event) { return WaitForSingleObject(static_cast<HANDLE>(event), INFINITE); }

// Threads that wait, each on an event of its own, until the bench ends.
struct IdleWaiters {
  std::vector<HANDLE> events, threads;
  explicit IdleWaiters(int count) {
    for (int i = 0; i < count; ++i) {
      events.push_back(CreateEvent(nullptr, TRUE, FALSE, nullptr));
      threads.push_back(CreateThread(nullptr, 0, IdleWait, events.back(), 0, nullptr));
    }
  }
  ~IdleWaiters() {
    for (HANDLE e : events) SetEvent(e);
    for (HANDLE t : threads) WaitForSingleObject(t, INFINITE);
    for (HANDLE h : threads) CloseHandle(h);
    for (HANDLE h : events) CloseHandle(h);
  }
};

// CPU time of every thread of the process so far, in microseconds.
double ProcessCpuMicroseconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto us = [](const timeval& t) { return t.tv_sec * 1e6 + t.tv_usec; };
  return us(usage.ru_utime) + us(usage.ru_stime);
}

void BM_EventPingPong(benchmark::State& state) {
  IdleWaiters idle(static_cast<int>(state.range(0)));
  Pair pair;
  HANDLE answerer = CreateThread(nullptr, 0, Answer, &pair, 0, nullptr);
  double cpuBefore = ProcessCpuMicroseconds();
  for (auto _ : state) {
    SetEvent(pair.ping);
    WaitForSingleObject(pair.pong, INFINITE);
  }
  double cpu = ProcessCpuMicroseconds() - cpuBefore;
  SetEvent(pair.stop);
  WaitForSingleObject(answerer, INFINITE);
  CloseHandle(answerer);
  for (HANDLE h : {pair.ping, pair.pong, pair.stop}) CloseHandle(h);
  state.SetItemsProcessed(state.iterations() * 2);  // hand-offs
  // All threads' CPU per round trip: the idle waiters' share is what a wake of the wrong
  // waiters costs at rest.
  state.counters["process_cpu_us"] = benchmark::Counter(cpu / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_EventPingPong)->ArgName("idle_waiters")->Arg(0)->Arg(8)->Arg(32)->UseRealTime();

}  // namespace
