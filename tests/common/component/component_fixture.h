// A device with the probe component library installed, and another process that broadcasts
// the component's message.
#pragma once

#include "component/ambrel.h"
#include "temp_device.h"

#include <win/types.h>

#include <atomic>
#include <string>
#include <vector>

namespace qor::test {

// Device path of the installed probe library.
inline constexpr LPCWSTR kProbeLibrary = u"\\Windows\\ProbeComponent.dll";

// The weather component's holder counting what it is told: reloads (OnComponentReady) and
// unloads. Its transport stops before the counters go.
class CCountingAmbrel : public CAmbrel {
 public:
  ~CCountingAmbrel() override { m_transport.Stop(); }
  HRESULT OnComponentReady() override {
    ++ready;
    return S_OK;
  }
  HRESULT OnUnloading() override {
    ++unloading;
    return CAmbrel::OnUnloading();
  }
  std::atomic<int> ready{0};
  std::atomic<int> unloading{0};
};

class ComponentTest : public DeviceTest {
 protected:
  // Copies a build output file into the device.
  void Install(const std::string& buildName, const std::string& devicePath);
  // Installs the probe library and names it as the component's "DLL".
  void InstallProbeAs(LPCWSTR component);
  // Runs a program of the build with the arguments and waits for it: its exit code, or -1 when
  // it could not run or did not exit.
  int RunProgram(const std::string& buildName, std::vector<std::string> arguments);
  // Runs the notifier process to broadcast the component's message; true when it handled it.
  bool Broadcast(const std::string& component, unsigned wParam);
  // How many times the probe's WeatherServer was detached.
  DWORD DetachCount();
};

}  // namespace qor::test
