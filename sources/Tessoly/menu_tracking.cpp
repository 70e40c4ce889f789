#include "today_menu.h"

UINT TrackItemMenu(HMENU menu, POINT screenPoint, HWND owner) {
  // No drawn popup menu on this device yet: nothing is chosen; the commands still arrive as
  // WM_COMMAND to the item window.
  (void)menu;
  (void)screenPoint;
  (void)owner;
  return 0;
}
