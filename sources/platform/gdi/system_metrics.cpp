// System metrics of the device. Sizes are those of a 96-dpi screen scaled to the
// device's dots per inch, as the device's own shell does.
#include "gdi_objects.h"

#include <win/system_info.h>

namespace {

int Scaled(int value, int dpi) { return (value * dpi + 48) / 96; }

}  // namespace

int GetSystemMetrics(int index) {
  const qor::gdi::ScreenNumbers s = qor::gdi::CurrentScreen();
  switch (index) {
    case SM_CXSCREEN: return s.screenWidth;
    case SM_CYSCREEN: return s.screenHeight;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL: return Scaled(13, s.dpiX);
    case SM_CYCAPTION:
    case SM_CYMENU: return Scaled(26, s.dpiY);
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return Scaled(3, s.dpiX);
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON: return Scaled(32, s.dpiX);
    case SM_CXSMICON:
    case SM_CYSMICON: return Scaled(16, s.dpiX);
    default: return 0;
  }
}
