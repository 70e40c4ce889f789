// A device with the receiver program installed and a local HTTP server, for tests whose requests
// go through the real receiver. Header only: the tests that use it link the receiver's client
// and the test server themselves.
#pragma once

#include "receiver/receiver_names.h"
#include "temp_device.h"
#include "test_http_server.h"
#include "test_paths.h"

#include <win/kernel.h>
#include <win/registry.h>
#include <win/window.h>

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>

namespace qor::test {

class ReceiverDeviceTest : public DeviceTest {
 protected:
  void SetUp() override {
    std::filesystem::path windows = device_.Root() / "Windows";
    std::filesystem::create_directories(windows);
    std::filesystem::copy_file(BuildOutput("Pellick.exe"), windows / "Pellick.exe");
    SetReceiverIdleTime(3000);
  }

  void TearDown() override {
    // A receiver left running by a failed test must not outlive its device.
    if (HWND receiver = FindWindowW(RECEIVER_WINDOW_CLASS, nullptr)) {
      DWORD pid = 0;
      GetWindowThreadProcessId(receiver, &pid);
      if (pid && pid != GetCurrentProcessId()) kill(static_cast<pid_t>(pid), SIGKILL);
    }
  }

  // How long the receiver stays without requests before it ends itself.
  static void SetReceiverIdleTime(DWORD ms) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\Software\\Qor Software House\\Shared\\Weather", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, u"ReceiverIdleTime", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&ms), sizeof(ms));
    RegCloseKey(key);
  }

  TestHttpServer server_;
};

}  // namespace qor::test
