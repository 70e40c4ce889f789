// The characters a file name typed on the device may hold, and an edit field's text cleaned of
// the others with its selection kept on the same characters.
#pragma once

#include <windows.h>

// '0'-'9', 'A'-'Z', 'a'-'z', '_', blank, backspace and every code above 128.
bool IsValidFileNameChar(WCHAR character);
// Drops every other character from the field's text (at most 259 are kept) and moves the
// selection back by the characters dropped before it.
void FilterFileName(HWND edit);
