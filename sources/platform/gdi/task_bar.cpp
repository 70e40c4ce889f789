// The task bar strip at the top of the device's screen, drawn by the screen program; the work
// area is the screen without it.
#include <win/screen_link.h>
#include <win/system_info.h>

int qor::screen_link::TaskBarHeight() {
  auto s = qor::device_settings::Current();
  return (s.dpiY * 26 + 48) / 96;
}
