// Update regions and WM_PAINT.
//
// Each window has an update region, kept as its bounding rectangle. A thread's queue offers
// WM_PAINT for a window of the thread whose region is not empty when nothing else is waiting
// (parents before their children), until the window validates it (BeginPaint, ValidateRect,
// DefWindowProc). Invalidating a window invalidates its children where they overlap, since a
// parent draws under its children and they then draw over it.
#pragma once

#include <win/types.h>

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);  // rect null: the whole client area
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
BOOL UpdateWindow(HWND hwnd);  // paints now, when the window has something to paint
