// Observers of window creation, for areas that keep their own per-window state (the drawing
// area keeps each window's rectangle from the one CreateWindowEx was given).
#pragma once

#include <win/window.h>

namespace qor::window {

// Called on the creating thread for every window CreateWindowEx makes, before WM_NCCREATE.
using CreationObserver = void (*)(HWND hwnd, const CREATESTRUCTW& create);
void AddCreationObserver(CreationObserver observer);

// Calls the observers; CreateWindowEx does this.
void NotifyCreation(HWND hwnd, const CREATESTRUCTW& create);

// Called on the thread whose focus moved, after WM_KILLFOCUS and WM_SETFOCUS were sent (either
// window may be null), once for the window where the focus ended: a window that passes the focus
// on while taking it is not reported.
using FocusObserver = void (*)(HWND lost, HWND gained);
void AddFocusObserver(FocusObserver observer);
void NotifyFocus(HWND lost, HWND gained);

}  // namespace qor::window
