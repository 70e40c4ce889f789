// Tap-and-hold recognition for the item window: the pen held down in place for the hold time
// is the context-menu gesture; lifting or moving it first is a tap. Without the pen down (the
// Action key) there is no gesture.
#pragma once

#include <windows.h>

#define GN_CONTEXTMENU 1000

// GN_CONTEXTMENU or 0. Looks at the window's queued pen messages without taking any, so the
// tap that follows still arrives.
UINT RecognizeHoldGesture(HWND window, POINT point, bool penDown);
