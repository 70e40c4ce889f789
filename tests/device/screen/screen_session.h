// A running device screen for tests: the screen program (headless) and programs with windows in
// a temporary device, the control socket connected, and the screen read back as pixels.
#pragma once

#include "control_client.h"
#include "pump_until.h"
#include "temp_device.h"

#include <windows.h>

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qor::test {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows top-down
  COLORREF At(int x, int y) const;
  uint64_t Hash() const;  // FNV-1a over the pixels
};

// Decodes a PNG; false for anything else.
bool DecodePng(const std::vector<uint8_t>& png, Picture* picture);

class ScreenSession : public DeviceTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The device's screen for programs started from now on: its size in pixels and dots per inch.
  static bool SetScreen(int width, int height, int dpi);
  // Starts the screen program, headless, and connects to its control socket.
  bool StartScreen();
  // Starts a screen_test_window program (see there) and waits until it has started: its window
  // shown, in front and drawn.
  HWND StartWindow(const std::string& name, RECT rect, uint32_t colour, const RECT* child = nullptr,
                   uint32_t childColour = 0);
  // The screen once it has been quiet for a moment.
  Picture Screen();
  // The same, kept as <name>.png in the tests' picture folder: the picture kept is the one the
  // caller checks.
  Picture Shot(const std::string& name);
  // The screen once the pixel at `x`, `y` has the colour `expected` (other programs paint in
  // their own time), or as it is after ten seconds; its PNG in `png` when asked.
  Picture ScreenWhen(int x, int y, COLORREF expected, std::vector<uint8_t>* png = nullptr);
  bool Call(const std::string& command, std::string* reply = nullptr, std::vector<uint8_t>* png = nullptr);
  // Waits until the window's program noted `line` (see screen_test_window).
  bool WaitForNote(const std::string& name, const std::string& line);
  std::vector<std::string> Notes(const std::string& name);
  pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments);
  // Keeps a picture in the tests' picture folder (PictureFolder()), for people to look at.
  static void Keep(const std::vector<uint8_t>& png, const std::string& name);

  screen::ControlClient client_;
  std::vector<pid_t> children_;
};

}  // namespace qor::test
