#include "addcity/screen_metrics.h"

#include "handset/screen_helpers.h"

// The hi-res test comes first, so a screen passing both tests gets the wide value.
int ByDeviceScreenClass(int wide, int square320, int other) {
  if (IsHiResScreen()) return wide;
  if (Is320x320Screen()) return square320;
  return other;
}
