// What a look at another process's window costs its caller: GetWindowRect and IsWindow of a
// window of a peer process, each a read of the window's record in the device's window table
// (a file under run/windows) and a look at whether its process still runs. Beside them, in the
// same run, the least a record kept in a file can cost: opening, reading and closing that same
// file, and nothing else.
//
// And what a change to a window of this process costs its owner: a move, which writes the
// window's record, in wall time (a write that waits for the disk waits off the processor).
// Beside it, the least that writing a record into its file can cost: opening it, writing the
// bytes over its start and closing it.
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
  HWND own = nullptr;
  std::string ownRecordFile;

  Environment() {
    peer = std::make_unique<Peer>(std::vector<std::string>{"window"});
    window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(peer->handle()));
    recordFile = RecordFile(peer->handle());
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"RecordBenchWindow";
    RegisterClassW(&wc);
    own = CreateWindowExW(0, u"RecordBenchWindow", u"Moved", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                          nullptr);
    ownRecordFile = RecordFile(static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(own)));
  }

  std::string RecordFile(uint32_t hwnd) const {
    char name[16];
    std::snprintf(name, sizeof name, "%08x", hwnd);
    return (device.Root() / "run" / "windows" / name).string();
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

// Each move puts the window somewhere else, so each writes its record.
void BM_MoveAWindowOfThisProcess(benchmark::State& state) {
  auto& env = Env();
  int x = 0;
  for (auto _ : state) {
    x = (x + 1) % 100;
    if (!SetWindowPos(env.own, nullptr, x, 0, 100, 100, SWP_NOZORDER | SWP_NOACTIVATE))
      state.SkipWithError("the window did not move");
  }
}

// The baseline: the record's bytes written over the start of its file.
void BM_WriteTheRecordFile(benchmark::State& state) {
  auto& env = Env();
  char bytes[4096];
  int fd = open(env.ownRecordFile.c_str(), O_RDONLY | O_CLOEXEC);
  const ssize_t size = fd < 0 ? -1 : read(fd, bytes, sizeof bytes);
  if (fd >= 0) close(fd);
  if (size <= 0) {
    state.SkipWithError("no record file");
    return;
  }
  for (auto _ : state) {
    fd = open(env.ownRecordFile.c_str(), O_WRONLY | O_CLOEXEC);
    benchmark::DoNotOptimize(pwrite(fd, bytes, static_cast<size_t>(size), 0));
    close(fd);
  }
}

BENCHMARK(BM_GetWindowRectOfAnotherProcess);
BENCHMARK(BM_IsWindowOfAnotherProcess);
BENCHMARK(BM_ReadTheRecordFile);
BENCHMARK(BM_MoveAWindowOfThisProcess)->UseRealTime();
BENCHMARK(BM_WriteTheRecordFile)->UseRealTime();

}  // namespace
