// A device screen of a chosen shape and an owner window on it, for tests that make windows and
// controls in their own process: controls take their sizes from the device's screen, and menus,
// notifications and commands need a window of the test's own class to go to.
#pragma once

#include "temp_device.h"

#include <windows.h>

namespace qor::test {

struct ScreenShape {
  int width = 240;
  int height = 320;
  int dpi = 96;
};
// The device's two screens: the small one (240 x 320 at 96 dpi) and the platform's default
// (480 x 640 at 192 dpi).
inline constexpr ScreenShape kSmallScreen{240, 320, 96};
inline constexpr ScreenShape kLargeScreen{480, 640, 192};

// Makes the test device's screen `shape`: this process uses it at once, programs started later
// read it when they start. False when it could not be stored.
bool UseScreen(const ScreenShape& shape);

// The window the test's windows belong to: its class (registered by the fixture), window
// procedure, style and place. An empty `place` covers the whole screen.
struct OwnerWindow {
  const char16_t* className = u"ScreenFixtureOwner";
  WNDPROC procedure = &DefWindowProcW;
  DWORD style = WS_POPUP | WS_VISIBLE;
  RECT place{};
};

// Fixture: a fresh device with the screen `shape` and, made in SetUp, the window `owner` (owner_),
// destroyed with the messages it left in TearDown. A parameterised test passes its parameter's
// shape to the constructor.
class ScreenFixture : public DeviceTest {
 protected:
  explicit ScreenFixture(ScreenShape shape = kSmallScreen, OwnerWindow owner = {}) : shape_(shape), ownerWindow_(owner) {}
  void SetUp() override;
  void TearDown() override;

  // A length given at 96 dpi, on this screen.
  int Scaled(int px96) const { return (px96 * shape_.dpi + 48) / 96; }

  const ScreenShape shape_;
  const OwnerWindow ownerWindow_;
  HWND owner_ = nullptr;
};

}  // namespace qor::test
