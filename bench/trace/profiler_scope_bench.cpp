// What a profiler scope costs a paint when no profiler library is on the device: the scope asks
// the process's hooks, loaded once, and finds none. Beside it, an empty loop's iteration.
#include "time/trace.h"

#include <benchmark/benchmark.h>

namespace {

void ScopeWithoutProfiler(benchmark::State& state) {
  GetProfiler();  // the one look for the library, before timing
  for (auto _ : state) {
    const CProfilerScope scope("CCityNamePlugin::Paint");
    benchmark::ClobberMemory();
  }
}
BENCHMARK(ScopeWithoutProfiler);

void NoScope(benchmark::State& state) {
  for (auto _ : state) benchmark::ClobberMemory();
}
BENCHMARK(NoScope);

}  // namespace
