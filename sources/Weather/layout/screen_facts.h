// The screen facts the engine scales and chooses layouts by: the device's screen size, dots
// per inch and platform, read once per device, and the large-fonts flag that the program fixes
// at start from its language file. Tests may put facts of their own in place.
#pragma once

namespace qor::layout {

struct ScreenFacts {
  int width = 240;    // pixels
  int height = 320;
  int dpiX = 96;
  int dpiY = 96;
  bool pocketPC = true;     // touch platform ("PocketPC"); otherwise "Smartphone"
  bool largeFonts = false;  // the language file asks for larger small fonts
};

ScreenFacts GetScreenFacts();
// Facts used in place of the device's until ResetScreenFacts.
void SetScreenFacts(const ScreenFacts& facts);
void ResetScreenFacts();
void SetLargeFonts(bool large);

// Screen classes by vertical density: middle for 112-143 dpi, double for 176-207 dpi.
bool IsMiddleScreen();
bool IsDoubleScreen();

// value x multiplier / divisor rounded to nearest, halves away from zero.
int MulDivNearest(int value, int multiplier, int divisor);

}  // namespace qor::layout
