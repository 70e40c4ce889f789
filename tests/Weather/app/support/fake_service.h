// A device with the stand-in weather service library installed as the component "Ambrel" and
// bound by the program's CWeatherGlobals; the library's sources and answers are scripted.
#pragma once

#include "temp_device.h"

#include <win/types.h>

#include <string>

namespace qor::test {

class FakeServiceTest : public DeviceTest {
 protected:
  void SetUp() override;
  // Forgets the sources, the log and the refusals.
  void ResetService();
  void AddSource(INT32 id, LPCWSTR name, INT32 codeType);
  // A source served by a provider library (kind 0) or a weather template (kind 1) in that file.
  void AddSourceFile(INT32 id, LPCWSTR name, INT32 kind, LPCWSTR file);
  void RefuseRequestsFrom(int n);
  // A service that does not answer: while held, every attach waits in the library.
  void HoldAttach(bool hold);
  // Returns once an attach waits on the hold.
  void WaitForHeldAttach();
  // The commands the service received since the last call, one per line.
  std::string TakeLog();
};

}  // namespace qor::test
