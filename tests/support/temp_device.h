// A fresh device per test: a temporary device root, made before the test and removed after it.
// Child processes started by the test inherit it through QOR_DEVICE_ROOT.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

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

 private:
  std::filesystem::path root_;
};

// GoogleTest fixture owning a TempDevice.
class DeviceTest : public ::testing::Test {
 protected:
  TempDevice device_;
};

}  // namespace qor::test
