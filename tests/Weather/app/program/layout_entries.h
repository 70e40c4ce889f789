// Where an entry of the weather program's packed layouts lies on a device's screen, found the
// way the program's engine finds it: the document read from the device's "layouts.dat" (staged
// with the program), the layout its rules choose for that screen, the entry's bound rectangle
// scaled to the screen's density, below the task bar; an entry of a pop-up menu that a screen's
// button opens, moved to where the engine puts the menu on that button. Tests tap entries there
// instead of at positions written down by hand.
#pragma once

#include <win/types.h>

#include <string>
#include <vector>

namespace qor::test {

// False when the document, its layout for the screen or the entry is missing.
bool LayoutEntryOnScreen(const char16_t* document, const char16_t* entry, int width, int height, int dpi, RECT* rect);

// An entry of a layout that the keys may choose: it has an ID (the program answers for it), no
// soft key of its own, and its layout does not make it unselectable (SelectionType 0). With the
// highlight colour (a COLORREF) and opacity its layout names, -1 where it names none.
struct ChoosableEntry {
  std::u16string name;
  int colour = -1, opacity = -1;
};
// The choosable entries of the document's layout for that screen; false when either is missing.
bool ChoosableEntries(const char16_t* document, int width, int height, int dpi, std::vector<ChoosableEntry>* entries);

// "tap x y" at the centre of the entry (a command that fails when the entry is missing).
std::string TapEntry(const char16_t* document, const char16_t* entry, int width, int height, int dpi);

}  // namespace qor::test
