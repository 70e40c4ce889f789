// Lock/unlock of a device-wide named mutex, uncontended and contended by a second process,
// each beside the bare primitive it is built on (a robust process-shared pthread mutex) and a
// plain std::mutex.
#include <win/kernel.h>

#include "temp_device.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <mutex>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void UseBenchDevice() {
  static qor::test::TempDevice device;  // removed when the program ends
}

pthread_mutex_t* SharedRobustMutex() {
  void* memory = mmap(nullptr, sizeof(pthread_mutex_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  auto* m = static_cast<pthread_mutex_t*>(memory);
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
  pthread_mutex_init(m, &attr);
  pthread_mutexattr_destroy(&attr);
  return m;
}

void LockRobust(pthread_mutex_t* m) {
  if (pthread_mutex_lock(m) == EOWNERDEAD) pthread_mutex_consistent(m);
}

// Runs `hammer` forever in a forked process; the returned pid is killed by StopHammer.
template <class Hammer>
pid_t StartHammer(Hammer hammer) {
  pid_t pid = fork();
  if (pid == 0) {
    for (;;) hammer();
  }
  usleep(20000);  // let it get going
  return pid;
}

void StopHammer(pid_t pid) {
  kill(pid, SIGKILL);
  int status;
  waitpid(pid, &status, 0);
}

void BM_StdMutex_Uncontended(benchmark::State& state) {
  std::mutex m;
  for (auto _ : state) {
    m.lock();
    m.unlock();
  }
}
BENCHMARK(BM_StdMutex_Uncontended);

void BM_PthreadRobustShared_Uncontended(benchmark::State& state) {
  pthread_mutex_t* m = SharedRobustMutex();
  for (auto _ : state) {
    LockRobust(m);
    pthread_mutex_unlock(m);
  }
  munmap(m, sizeof *m);
}
BENCHMARK(BM_PthreadRobustShared_Uncontended);

void BM_NamedMutex_Uncontended(benchmark::State& state) {
  UseBenchDevice();
  HANDLE m = CreateMutex(nullptr, FALSE, u"BenchUncontended");
  for (auto _ : state) {
    WaitForSingleObject(m, INFINITE);
    ReleaseMutex(m);
  }
  CloseHandle(m);
}
BENCHMARK(BM_NamedMutex_Uncontended);

void BM_PthreadRobustShared_TwoProcesses(benchmark::State& state) {
  pthread_mutex_t* m = SharedRobustMutex();
  pid_t other = StartHammer([m] {
    LockRobust(m);
    pthread_mutex_unlock(m);
  });
  for (auto _ : state) {
    LockRobust(m);
    pthread_mutex_unlock(m);
  }
  StopHammer(other);
  munmap(m, sizeof *m);
}
BENCHMARK(BM_PthreadRobustShared_TwoProcesses)->UseRealTime();

void BM_NamedMutex_TwoProcesses(benchmark::State& state) {
  UseBenchDevice();
  HANDLE m = CreateMutex(nullptr, FALSE, u"BenchContended");
  pid_t other = StartHammer([] {
    static HANDLE mine = CreateMutex(nullptr, FALSE, u"BenchContended");
    WaitForSingleObject(mine, INFINITE);
    ReleaseMutex(mine);
  });
  for (auto _ : state) {
    WaitForSingleObject(m, INFINITE);
    ReleaseMutex(m);
  }
  StopHammer(other);
  CloseHandle(m);
}
BENCHMARK(BM_NamedMutex_TwoProcesses)->UseRealTime();

}  // namespace
