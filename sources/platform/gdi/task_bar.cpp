// The task bar strip at the top of the device's screen, drawn by the screen program, and the
// input panel at the bottom while it is up; the work area is the screen without them.
#include <win/screen_link.h>
#include <win/system_info.h>

int qor::screen_link::TaskBarHeight() {
  auto s = qor::device_settings::Current();
  return (s.dpiY * 26 + 48) / 96;
}

int qor::screen_link::InputPanelHeight() {
  auto s = qor::device_settings::Current();
  return (s.dpiY * 80 + 48) / 96;
}
