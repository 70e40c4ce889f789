// Where an entry of the weather program's packed layouts lies on a device's screen, found the
// way the program's engine finds it: the document read from the device's "layouts.dat" (staged
// with the program), the layout its rules choose for that screen, the entry's bound rectangle
// scaled to the screen's density, below the task bar; an entry of a pop-up menu that a screen's
// button opens, moved to where the engine puts the menu on that button. Tests tap entries there
// instead of at positions written down by hand.
#pragma once

#include <win/types.h>

#include <string>

namespace qor::test {

// False when the document, its layout for the screen or the entry is missing.
bool LayoutEntryOnScreen(const char16_t* document, const char16_t* entry, int width, int height, int dpi, RECT* rect);

// "tap x y" at the centre of the entry (a command that fails when the entry is missing).
std::string TapEntry(const char16_t* document, const char16_t* entry, int width, int height, int dpi);

}  // namespace qor::test
