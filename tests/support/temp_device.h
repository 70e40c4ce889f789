// A fresh device per test: a temporary device root, made before the test and removed after it.
// Child processes started by the test inherit it through QOR_DEVICE_ROOT.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

#include <filesystem>
#include <vector>

namespace qor::test {

class TempDevice {
 public:
  TempDevice();
  ~TempDevice();
  TempDevice(const TempDevice&) = delete;
  TempDevice& operator=(const TempDevice&) = delete;

  const std::filesystem::path& Root() const { return root_; }
  // Host path of a device path such as "\\Windows\\Ambrel.dll" (no case folding).
  std::filesystem::path HostPath(const std::string& devicePath) const;
  // Takes the device away, its short socket folders with it: what the destructor does, for a
  // process that ends past it (a death test's child, which runs the fixture again).
  void Remove() const;

  // The processes other than this one that run on this device (their QOR_DEVICE_ROOT names it),
  // whoever started them: a program the shell or the service started survives its starter.
  std::vector<pid_t> Processes() const;
  // Ends them: SIGTERM, then SIGKILL for those still running after `graceMs`. Returns the ones
  // that needed SIGKILL.
  std::vector<pid_t> EndProcesses(int graceMs) const;

 private:
  std::filesystem::path root_;
};

// GoogleTest fixture owning a TempDevice.
class DeviceTest : public ::testing::Test {
 protected:
  TempDevice device_;
};

}  // namespace qor::test
