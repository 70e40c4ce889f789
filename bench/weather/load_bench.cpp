// What a program's start costs before its own code does anything: the suite's programs started
// on a folder that is no device, where each ends at its first look at the device (the weather
// program at its one-instance lock, the others at their first window or the device root), so the
// time from the spawn to the end is the loading and binding of its libraries, their
// initialisers and the process's own creation and end. Beside them, the floor: a program on the
// C library alone.
#include "test_paths.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A device root that does not exist, in a folder of its own: the programs make nothing there (an
// empty folder that exists would be taken for a new device and set up).
class NoDevice {
 public:
  NoDevice() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qor-no-device-XXXXXX").string();
    if (mkdtemp(pattern.data())) folder_ = pattern;
  }
  ~NoDevice() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  std::string Root() const { return folder_.empty() ? std::string() : folder_ + "/absent"; }

 private:
  std::string folder_;
};

extern "C" char** environ;

// The program's run from its spawn to its end, in seconds; negative when it did not start or
// did not end within 10 s.
double RunOnce(const std::string& program, char* const* environment) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  const auto begin = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const bool started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environment) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!started) return -1;
  // A program that does not end at its first look at the device (it found one after all) is
  // ended and the run refused rather than waited for.
  const int exited = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  pollfd end{exited, POLLIN, 0};
  const bool ended = exited >= 0 && poll(&end, 1, 10000) == 1;
  const auto finish = std::chrono::steady_clock::now();
  if (!ended) kill(pid, SIGKILL);
  if (exited >= 0) close(exited);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return ended ? std::chrono::duration<double>(finish - begin).count() : -1;
}

void BM_SpawnToEndWithoutADevice(benchmark::State& state, const std::string& program) {
  NoDevice folder;
  const std::string path = program.front() == '/' ? program : qor::test::BuildOutput(program).string();
  std::vector<std::string> variables;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("QOR_DEVICE_ROOT=", 0) != 0) variables.emplace_back(*e);
  variables.push_back("QOR_DEVICE_ROOT=" + folder.Root());
  std::vector<char*> environment;
  for (std::string& variable : variables) environment.push_back(variable.data());
  environment.push_back(nullptr);
  if (folder.Root().empty() || RunOnce(path, environment.data()) < 0) {
    state.SkipWithError("the program did not start, or did not end without a device");
    return;
  }
  for (auto _ : state) {
    const double seconds = RunOnce(path, environment.data());
    if (seconds < 0) {
      state.SkipWithError("the program did not start, or did not end without a device");
      break;
    }
    state.SetIterationTime(seconds);
  }
}

BENCHMARK_CAPTURE(BM_SpawnToEndWithoutADevice, floor_true, std::string("/bin/true"))
    ->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SpawnToEndWithoutADevice, bare_window, std::string("bare_window_program"))
    ->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SpawnToEndWithoutADevice, weather_program, std::string("Nimbra.exe"))
    ->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SpawnToEndWithoutADevice, service_host, std::string("servicehost"))
    ->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SpawnToEndWithoutADevice, shell, std::string("shell32.exe"))
    ->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SpawnToEndWithoutADevice, receiver, std::string("Pellick.exe"))
    ->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
