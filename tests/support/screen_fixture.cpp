/*
 * Puts the device's screen into the chosen shape and gives each fixture test an owner window of
 * its own class on it. TearDown destroys that window and empties this thread's queue, so the next
 * test starts with no messages left from this one.
 */
#include "screen_fixture.h"

#include <win/system_info.h>

namespace qor::test {

bool UseScreen(const ScreenShape& shape) {
  auto settings = device_settings::Current();
  settings.screenWidth = shape.width;
  settings.screenHeight = shape.height;
  settings.dpiX = settings.dpiY = shape.dpi;
  return device_settings::Write(settings);
}

void ScreenFixture::SetUp() {
  ASSERT_TRUE(UseScreen(shape_));
  WNDCLASSW wc{};
  wc.lpfnWndProc = ownerWindow_.procedure;
  wc.lpszClassName = ownerWindow_.className;
  RegisterClassW(&wc);  // a later test of the binary finds it registered
  RECT place = ownerWindow_.place;
  // An empty place becomes the whole screen: on the small screen the window covers 0,0 to 240,320.
  if (IsRectEmpty(&place)) place = RECT{0, 0, shape_.width, shape_.height};
  owner_ = CreateWindowExW(0, ownerWindow_.className, u"", ownerWindow_.style, place.left, place.top,
                           place.right - place.left, place.bottom - place.top, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(owner_);
}

void ScreenFixture::TearDown() {
  if (owner_) DestroyWindow(owner_);
  owner_ = nullptr;
  // Messages are removed without being dispatched.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

}  // namespace qor::test
