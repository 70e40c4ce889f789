// A running device for the weather program's screen tests: the service host, the headless
// screen, a local mirror of the built-in provider serving a five-day forecast for the frozen
// clock's days, the program folder staged as `make run` stages it, and helpers to follow a city,
// start Nimbra.exe and wait for its window.
#pragma once

#include "device_session.h"
#include "screen_session.h"
#include "test_http_server.h"

#include <win/types.h>

#include <memory>
#include <string>

namespace qor::test {

class NimbraDevice : public ScreenSession {
 protected:
  void TearDown() override;

  // A screen of that size and density (written before the screen starts).
  void UseScreen(int width, int height, int dpi);
  // Service host, local forecast mirror, screen, program folder. False on any failure.
  bool StartDevice();
  // Follows the city with the built-in source and waits until its forecast is stored. Its place
  // in minutes of arc (north and east positive) is where the globe shows it.
  bool FollowCity(DWORD id, LPCWSTR name, LPCWSTR country, LONG latitude = 0, LONG longitude = 0);
  pid_t StartNimbra(const std::string& commandLine);
  // The device started, Berlin followed at its place (52 31' N, 13 24' E) and the program started
  // on it with that command line: its window (null on any failure) and its process in `nimbra`.
  HWND StartOnBerlin(pid_t* nimbra, const std::string& commandLine = "");
  static int WaitExit(pid_t pid);
  // The program's main window once it is shown and the program is in front, taking keys and taps.
  static HWND WaitForWindow();
  // The screen once the program has been quiet, and (given an expected hash) once it shows that
  // picture or ten seconds have passed: the program draws again when data arrives, later on a
  // loaded machine. Kept as <name>.png in the tests' picture folder.
  Picture Shot(const std::string& name, uint64_t expected = 0);

  std::unique_ptr<TestHttpServer> server_;
  std::unique_ptr<CDeviceSession> service_;
  std::string program_;
};

}  // namespace qor::test
