// The screen facts the engine scales and chooses layouts by, fixed once at program start (the
// main program fills them from the device helpers; tests set their own).
#pragma once

namespace qor::layout {

struct ScreenFacts {
  int width = 240;    // pixels
  int height = 320;
  int dpiX = 96;
  int dpiY = 96;
  bool pocketPC = true;  // touch platform ("PocketPC"); otherwise "Smartphone"
  bool largeFonts = false;  // the language file asks for larger small fonts
};

ScreenFacts GetScreenFacts();
void SetScreenFacts(const ScreenFacts& facts);

// Screen classes by vertical density: middle for 112-143 dpi, double for 176-207 dpi.
bool IsMiddleScreen();
bool IsDoubleScreen();

// value x multiplier / divisor rounded to nearest, halves away from zero.
int MulDivNearest(int value, int multiplier, int divisor);

}  // namespace qor::layout
