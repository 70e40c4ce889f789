/*
 * Scales 96-dpi lengths by the screen's dpi, truncating: ScaleX(13) at 120 dpi is 16.
 */
#include "look/screen_scaling.h"

#include "handset/screen_helpers.h"

namespace corvale {

int ScaleX(int value) { return value * GetScreenDpiX() / 96; }
int ScaleY(int value) { return value * GetScreenDpiY() / 96; }

}  // namespace corvale
