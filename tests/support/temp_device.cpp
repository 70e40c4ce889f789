#include "temp_device.h"

#include "wait_until.h"

#include <win/device.h>
#include <win/device_sockets.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>

namespace qor::test {

TempDevice::TempDevice() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qor-device-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
  root_ = pattern;
  std::filesystem::create_directories(root_ / "Windows");
  qor::device::SetRoot(root_);
  // Staged for tests: the device's test hooks (scripted message-box answers) act on it, in this
  // process and the programs it starts.
  setenv("QOR_TEST_DEVICE", qor::device::Root().c_str(), 1);
}

TempDevice::~TempDevice() { Remove(); }

void TempDevice::Remove() const {
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
  // A device too deep for socket paths in its own folder (a build folder far down) keeps its
  // sockets in a short folder outside it, as do devices a test made inside this one.
  qor::device::RemoveShortSocketFolders(root_);
}

std::filesystem::path TempDevice::HostPath(const std::string& devicePath) const {
  std::filesystem::path p = root_;
  std::string part;
  for (char c : devicePath) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) p /= part;
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) p /= part;
  return p;
}

std::vector<pid_t> TempDevice::Processes() const {
  const std::string wanted = "QOR_DEVICE_ROOT=" + root_.string();
  std::vector<pid_t> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    if (pid == getpid()) continue;
    std::ifstream file(entry.path() / "environ", std::ios::binary);
    const std::string environment((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (size_t at = 0; at < environment.size();) {
      const size_t end = std::min(environment.find('\0', at), environment.size());
      if (environment.compare(at, end - at, wanted) == 0) {
        found.push_back(pid);
        break;
      }
      at = end + 1;
    }
  }
  return found;
}

std::vector<pid_t> TempDevice::EndProcesses(int graceMs) const {
  const std::vector<pid_t> running = Processes();
  for (pid_t pid : running) kill(pid, SIGTERM);
  // A child of this process is reaped, so that it stops counting as running.
  auto alive = [](pid_t pid) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const size_t state = line.rfind(')');
    return state != std::string::npos && state + 2 < line.size() && line[state + 2] != 'Z';
  };
  std::vector<pid_t> left = running;
  WaitUntil(
      [&] {
        left.erase(std::remove_if(left.begin(), left.end(), [&](pid_t pid) { return !alive(pid); }), left.end());
        return left.empty();
      },
      std::chrono::milliseconds(graceMs), std::chrono::milliseconds(20));
  for (pid_t pid : left) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, WNOHANG);
  }
  return left;
}

}  // namespace qor::test
