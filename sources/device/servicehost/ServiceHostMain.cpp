// The device's service host: starts the registered device services and runs them until it is
// asked to end (SIGTERM, SIGINT or SIGHUP), then stops them, the last started first.
//
// It runs only on a device that exists (QOR_DEVICE_ROOT names its folder), records its process
// id in run/servicehost.pid while it runs, and removes that record when it ends.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <win/device.h>
#include <win/run_files.h>

#include "ServiceHost.h"
#include "end_signals.h"

namespace {

// The record of this host's process id; removed only while it is still this host's.
class PidFile {
 public:
  explicit PidFile(std::filesystem::path path) : m_path(std::move(path)) {
    // Written whole under a passing name, then renamed into place: a reader finds the whole
    // record or none, never the empty file the writing begins with.
    const std::string record = std::to_string(getpid()) + "\n";
    qor::device::ReplaceRunFile(m_path, record.data(), record.size());
  }
  ~PidFile() {
    // Read only as a small regular file of the device's user: a FIFO put in its place never
    // holds the host's end.
    std::string recorded;
    if (qor::device::ReadRunFile(m_path, 32, &recorded) && std::atol(recorded.c_str()) == getpid())
      std::filesystem::remove(m_path);
  }

 private:
  std::filesystem::path m_path;
};

bool DeviceNamed() {
  const char* root = std::getenv("QOR_DEVICE_ROOT");
  std::error_code error;
  return root && *root && std::filesystem::is_directory(root, error);
}

}  // namespace

int main() {
  if (!DeviceNamed()) {
    std::fprintf(stderr,
                 "servicehost: no device: set QOR_DEVICE_ROOT to an existing device folder "
                 "(`make run` stages one in build/device)\n");
    return 2;
  }
  // Every thread made from here on inherits the mask, so the signals reach only the wait below.
  const sigset_t endSignals = qor::device::BlockEndSignals();

  CServiceHost host;
  if (!host.Open()) {
    std::fprintf(stderr, "servicehost: another service host runs on this device, or its window failed\n");
    return 1;
  }
  const PidFile pidFile(qor::device::RunFolder() / "servicehost.pid");
  host.StartRegistered();
  std::fprintf(stderr, "servicehost: %zu service(s) running\n", host.RunningPrefixes().size());
  int received = 0;
  sigwait(&endSignals, &received);
  host.StopAll();
  return 0;
}
