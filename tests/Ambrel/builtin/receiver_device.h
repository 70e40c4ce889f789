// A device with the receiver program installed and a local HTTP server, for fetches that go
// through the real receiver.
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

namespace foreca_test {

class ReceiverDeviceTest : public qor::test::DeviceTest {
 protected:
  void SetUp() override {
    std::filesystem::path windows = device_.Root() / "Windows";
    std::filesystem::create_directories(windows);
    std::filesystem::copy_file(qor::test::BuildOutput("Pellick.exe"), windows / "Pellick.exe");
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\Software\\Qor Software House\\Shared\\Weather", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    DWORD idle = 3000;
    RegSetValueExW(key, u"ReceiverIdleTime", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&idle), sizeof(idle));
    RegCloseKey(key);
  }

  void TearDown() override {
    // A receiver left running must not outlive its device.
    if (HWND receiver = FindWindowW(RECEIVER_WINDOW_CLASS, nullptr)) {
      DWORD pid = 0;
      GetWindowThreadProcessId(receiver, &pid);
      if (pid && pid != GetCurrentProcessId()) kill(static_cast<pid_t>(pid), SIGKILL);
    }
  }

  qor::test::TestHttpServer server_;
};

}  // namespace foreca_test
