// What a look at another process's window costs its caller: GetWindowRect and IsWindow of a
// window of a peer process, each a read of the window's record in the device's window table
// (a file under run/windows) and a look at whether its process still runs. Beside them, in the
// same run, the least a record kept in a file can cost: opening, reading and closing that same
// file, and nothing else.
#include "bench_peer.h"
#include "temp_device.h"

#include <windows.h>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using qor::bench::Peer;

struct Environment {
  qor::test::TempDevice device;
  std::unique_ptr<Peer> peer;
  HWND window = nullptr;
  std::string recordFile;

  Environment() {
    peer = std::make_unique<Peer>(std::vector<std::string>{"window"});
    window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(peer->handle()));
    char name[16];
    std::snprintf(name, sizeof name, "%08x", peer->handle());
    recordFile = (device.Root() / "run" / "windows" / name).string();
  }
};

Environment& Env() {
  static Environment env;
  return env;
}

void BM_GetWindowRectOfAnotherProcess(benchmark::State& state) {
  auto& env = Env();
  RECT rect{};
  for (auto _ : state) {
    if (!GetWindowRect(env.window, &rect)) state.SkipWithError("the peer's window is gone");
    benchmark::DoNotOptimize(rect);
  }
}

void BM_IsWindowOfAnotherProcess(benchmark::State& state) {
  auto& env = Env();
  for (auto _ : state)
    if (!IsWindow(env.window)) state.SkipWithError("the peer's window is gone");
}

// The baseline: the record's bytes, read whole from its file.
void BM_ReadTheRecordFile(benchmark::State& state) {
  auto& env = Env();
  char bytes[4096];
  for (auto _ : state) {
    const int fd = open(env.recordFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      state.SkipWithError("no record file");
      break;
    }
    benchmark::DoNotOptimize(read(fd, bytes, sizeof bytes));
    close(fd);
  }
}

BENCHMARK(BM_GetWindowRectOfAnotherProcess);
BENCHMARK(BM_IsWindowOfAnotherProcess);
BENCHMARK(BM_ReadTheRecordFile);

}  // namespace
